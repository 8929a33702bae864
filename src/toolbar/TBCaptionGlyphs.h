#pragma once
// The glyphs of caption buttons (close, minimise, maximise, restore). The
// system draws them as characters of its symbol font, Marlett; where that
// font is missing (Wine finds its own copy only when it is installed in the
// prefix) the system draws the characters "r", "0", "1" and "2" of a text
// font instead. The same shapes are drawn here in that case.
#include <cstdint>
#include <vector>

enum class TTBCaptionGlyph : uint8_t { cgClose, cgMinimize, cgMaximize, cgRestore };
using enum TTBCaptionGlyph;

// The glyph's pixels in a caption button of Width x Height (its whole
// rectangle, raised edges included), row by row: Mask[y * Width + x]. The
// glyph is laid out on a square of the button's smaller side less 6, centred,
// in the proportions of the system's glyphs: the cross from corner to corner,
// the bar at the bottom left, the window with a thick title bar, and the two
// overlapping windows.
std::vector<bool> CaptionGlyphMask(TTBCaptionGlyph Glyph, int Width, int Height);

#ifdef _WIN32
#include <windows.h>

// Asking for the symbol font the system draws caption glyphs with gives that
// font, not a text font standing in (checked once).
bool SystemHasCaptionGlyphFont();
// DrawFrameControl(DFC_CAPTION) with State (DFCS_CAPTIONCLOSE, ...,
// DFCS_PUSHED, DFCS_INACTIVE) when the system has its glyph font; otherwise
// the same button face (DFC_BUTTON) with the glyph drawn from the mask in
// the button-text colour, embossed when inactive.
void DrawCaptionButton(HDC DC, const RECT& R, UINT State);
#endif
