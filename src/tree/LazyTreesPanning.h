#pragma once
// Wheel panning's rules that need no window: which picture the panning
// window shows, which cursor follows the mouse, and the shape of the window
// cut from the picture's non-fuchsia pixels.
#include <cstdint>
#include <utility>
#include <vector>

// The picture of the panning window: all four directions, vertical or
// horizontal only.
const wchar_t* PanningImageName(bool horizontal, bool vertical);

// The cursor with the mouse (dx, dy) away from the panning origin, when the
// tree can scroll horizontally and/or vertically.
const wchar_t* PanningCursorName(bool horizontal, bool vertical, int dx, int dy);

// The transparent colour of the panning pictures (a DIB pixel, 0x00RRGGBB).
inline constexpr uint32_t PanningTransparentPixel = 0xFF00FF;

// The runs [start, end) of pixels of one row that are not transparent.
std::vector<std::pair<int, int>> OpaqueRuns(const uint32_t* row, int width, uint32_t transparent);
