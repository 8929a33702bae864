#pragma once
// Colour rules of the hex edit control's painting: a perceptual distance
// between RGB values, blending, and moving a text colour until it stands out
// from its background. Values are plain RGB (red in the lowest byte); the
// Windows caller resolves system colours first.
#include <cstdint>

using TRgbValue = uint32_t;

constexpr TRgbValue RgbValue(int r, int g, int b) {
  return static_cast<TRgbValue>(r & 0xFF) | static_cast<TRgbValue>(g & 0xFF) << 8 |
         static_cast<TRgbValue>(b & 0xFF) << 16;
}

// Weighted euclidean distance; black to white is about 441.
float ColorDistance(TRgbValue a, TRgbValue b);
// Distance from black.
float ColorBrightness(TRgbValue color);
// Mixes Alpha/256 of Color into Base.
void BlendColor(TRgbValue& color, TRgbValue base, uint8_t alpha);
// Dark backgrounds (brightness below 220) demand more distance.
float ContrastThreshold(float brightness, float threshold);
// With Adjust the threshold is first raised for the background's brightness.
bool HasContrast(TRgbValue color, TRgbValue background, bool adjust, float threshold);
// Moves Color along its line towards black or white until its distance from
// Background is the (adjusted) threshold.
void MoveToContrast(TRgbValue& color, TRgbValue background, float threshold);
// MoveToContrast unless Color already contrasts enough.
void EnsureContrast(TRgbValue& color, TRgbValue background, float threshold);
