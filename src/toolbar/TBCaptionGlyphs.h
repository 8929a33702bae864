#pragma once
// The glyphs the system draws as characters of its symbol font, Marlett:
// those of caption buttons (close, minimise, maximise, restore) and, on
// Windows, the arrows of scroll buttons (Wine draws those as polygons).
// Where that font is missing (Wine finds its own copy only when it is
// installed in the prefix) the system draws the characters "r", "0", "1",
// "2" (and "5", "6", "3", "4") of a text font instead. The same shapes are
// drawn here in that case.
#include <cstdint>
#include <vector>

enum class TTBCaptionGlyph : uint8_t {
  cgClose, cgMinimize, cgMaximize, cgRestore,
  cgArrowUp, cgArrowDown, cgArrowLeft, cgArrowRight
};
using enum TTBCaptionGlyph;

// The glyph's pixels in a button of Width x Height (its whole rectangle,
// raised edges included), row by row: Mask[y * Width + x]; never on the
// edges (two pixels on each side). A caption glyph is laid out on a square
// of the button's smaller side less 6, centred, in the proportions of the
// system's glyphs: the cross from corner to corner, the bar at the bottom
// left, the window with a thick title bar, and the two overlapping windows.
// An arrow is laid out as the system lays out its scroll arrows, on the
// button's smaller side less 2, centred.
std::vector<bool> CaptionGlyphMask(TTBCaptionGlyph Glyph, int Width, int Height);

#ifdef _WIN32
#include <windows.h>

// Asking for the symbol font the system draws caption glyphs with gives that
// font, not a text font standing in (checked once).
bool SystemHasCaptionGlyphFont();
// The glyph alone, laid out as in a button of R, in the button-text colour,
// or embossed when not Enabled: what a control that shows a character of the
// symbol font draws in its place where the font is missing.
void DrawCaptionGlyph(HDC DC, const RECT& R, TTBCaptionGlyph Glyph, bool Enabled);
// DrawFrameControl(DFC_CAPTION) with State (DFCS_CAPTIONCLOSE, ...,
// DFCS_PUSHED, DFCS_INACTIVE) when the system has its glyph font; otherwise
// the system's button with its face cleared inside the edges and the glyph
// drawn from the mask in the button-text colour, embossed when inactive.
void DrawCaptionButton(HDC DC, const RECT& R, UINT State);
// The same for a scroll button: DrawFrameControl(DFC_SCROLL) with State
// (DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, with
// DFCS_PUSHED, DFCS_FLAT, DFCS_INACTIVE), or its face with the arrow drawn
// here (moved by a pixel while pushed, as the system moves it).
void DrawScrollButton(HDC DC, const RECT& R, UINT State);
#endif
