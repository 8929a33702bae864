// Caption buttons as the system draws them, with the glyphs drawn here when
// the system lacks its symbol font.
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

}  // namespace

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
  DrawFrameControl(DC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (State & (DFCS_PUSHED | DFCS_FLAT | DFCS_MONO)));
  // The glyph stays in place while pushed, as the system's caption glyphs
  // do where this is needed (the sunken edge shows the press).
  const std::vector<bool> mask = CaptionGlyphMask(GlyphOf(State), R.right - R.left, R.bottom - R.top);
  if (State & DFCS_INACTIVE) {
    PaintMask(DC, R, mask, 1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    PaintMask(DC, R, mask, 0, 0, GetSysColor(COLOR_BTNSHADOW));
  } else {
    PaintMask(DC, R, mask, 0, 0, GetSysColor(COLOR_BTNTEXT));
  }
}
