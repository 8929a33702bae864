// Caption and scroll buttons as the system draws them, with the glyphs drawn
// here when the system lacks its symbol font.
#include <windows.h>

#include "toolbar/TBCaptionGlyphs.h"
#include "gui/GdiGuards.h"

namespace {

bool AsksGiveTheSymbolFont() {
  const TMemoryDC dc;
  if (!dc) return true;
  const TOwnedFont font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Marlett"));
  if (!font) return true;
  const TSelectedObject selected(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  // A stand-in keeps its own face name or character set.
  return lstrcmpiW(face, L"Marlett") == 0 && GetTextCharset(dc) == SYMBOL_CHARSET;
}

TTBCaptionGlyph GlyphOf(UINT state) {
  switch (state & 0xFF) {
    case DFCS_CAPTIONMIN:
      return cgMinimize;
    case DFCS_CAPTIONMAX:
      return cgMaximize;
    case DFCS_CAPTIONRESTORE:
      return cgRestore;
    default:
      return cgClose;
  }
}

void PaintMask(HDC dc, const RECT& r, const std::vector<bool>& mask, int dx, int dy, COLORREF color) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const TOwnedBrush brush = SolidBrush(color);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      if (!mask[static_cast<size_t>(y * w + x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < w && mask[static_cast<size_t>(y * w + end)]) ++end;
      const RECT run{r.left + x + dx, r.top + y + dy, r.left + end + dx, r.top + y + dy + 1};
      FillRect(dc, &run, brush);
      x = end;
    }
}

// The system's own button of `type` (its face and edges, with whatever it
// makes of the missing glyph), the inside of its edges filled with the face
// again, then the glyph from the mask in the button-text colour, embossed
// when inactive.
void DrawGlyphButton(HDC dc, const RECT& r, UINT type, UINT state, TTBCaptionGlyph glyph, int pushedShift) {
  RECT button = r;
  DrawFrameControl(dc, &button, type, state);
  const RECT inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (inside.right > inside.left && inside.bottom > inside.top) FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  RECT at = r;
  if (state & DFCS_PUSHED) OffsetRect(&at, pushedShift, pushedShift);
  DrawCaptionGlyph(dc, at, glyph, !(state & DFCS_INACTIVE));
}

}  // namespace

void DrawCaptionGlyph(HDC DC, const RECT& R, TTBCaptionGlyph Glyph, bool Enabled) {
  const std::vector<bool> mask = CaptionGlyphMask(Glyph, R.right - R.left, R.bottom - R.top);
  if (Enabled) {
    PaintMask(DC, R, mask, 0, 0, GetSysColor(COLOR_BTNTEXT));
    return;
  }
  PaintMask(DC, R, mask, 1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  PaintMask(DC, R, mask, 0, 0, GetSysColor(COLOR_BTNSHADOW));
}

bool SystemHasCaptionGlyphFont() {
  static const bool found = AsksGiveTheSymbolFont();
  return found;
}

void DrawCaptionButton(HDC DC, const RECT& R, UINT State) {
  RECT r = R;
  if (SystemHasCaptionGlyphFont()) {
    DrawFrameControl(DC, &r, DFC_CAPTION, State);
    return;
  }
  // The glyph stays in place while pushed, as the system's caption glyphs
  // do where this is needed (the sunken edge shows the press).
  DrawGlyphButton(DC, R, DFC_CAPTION, State, GlyphOf(State), 0);
}

void DrawScrollButton(HDC DC, const RECT& R, UINT State) {
  RECT r = R;
  if (SystemHasCaptionGlyphFont()) {
    DrawFrameControl(DC, &r, DFC_SCROLL, State);
    return;
  }
  TTBCaptionGlyph glyph = cgArrowDown;
  switch (State & 0xFF) {
    case DFCS_SCROLLUP: glyph = cgArrowUp; break;
    case DFCS_SCROLLLEFT: glyph = cgArrowLeft; break;
    case DFCS_SCROLLRIGHT: glyph = cgArrowRight; break;
    default: break;
  }
  DrawGlyphButton(DC, R, DFC_SCROLL, State, glyph, 1);
}
