// Not a test by itself: started by CaptionButtonsTest.cpp in a process of
// its own (which the test starts after taking the system's symbol font
// away, since a process finds its fonts when it starts). It paints the
// Default theme's minimise, restore and close buttons, normal and pushed,
// and the system's own caption buttons beside them, at W x H, and writes
//   int32 font found (SystemHasCaptionGlyphFont), int32 W, int32 H,
//   then 12 pictures of W x H 32-bit pixels, row by row: for each kind the
//   theme's normal and pushed button, then the system's normal and pushed.
// Usage: themes_caption_peer OUTFILE W H. Exit code 0 when written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gui/Graphics.h"
#include "themes/TBTStartup.h"
#include "themes/TBTThemes.h"
#include "toolbar/TBCaptionGlyphs.h"

namespace {

std::vector<uint32_t> Picture(int w, int h, const std::function<void(TCanvas*, RECT)>& paint) {
  TBitmap bitmap(w, h, pf32bit);
  const RECT r{0, 0, w, h};
  FillRect(bitmap.Canvas()->Handle(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  paint(bitmap.Canvas(), r);
  GdiFlush();
  std::vector<uint32_t> pixels;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y));
    pixels.insert(pixels.end(), row, row + w);
  }
  return pixels;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const int w = _wtoi(argv[2]), h = _wtoi(argv[3]);
  if (w <= 0 || h <= 0) return 2;
  TBTStartup();
  ThemeManager->SetEnableVisualStyles(false);
  std::vector<uint32_t> out{SystemHasCaptionGlyphFont() ? 1u : 0u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  for (UINT kind : {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE}) {
    for (bool pushed : {false, true}) {
      TTBTItemInfo info{};
      info.ViewType = vtNormalToolbar;
      info.ItemOptions = ioToolbarStyle;
      info.Enabled = true;
      info.Pushed = pushed;
      const auto p = Picture(w, h, [&](TCanvas* c, RECT r) { ActiveTheme->PaintMDIButton(c, r, info, kind); });
      out.insert(out.end(), p.begin(), p.end());
    }
    for (bool pushed : {false, true}) {
      const auto p = Picture(w, h, [&](TCanvas* c, RECT r) {
        DrawFrameControl(c->Handle(), &r, DFC_CAPTION, kind | (pushed ? DFCS_PUSHED : 0));
      });
      out.insert(out.end(), p.begin(), p.end());
    }
  }
  TBTShutdown();
  FILE* f = _wfopen(argv[1], L"wb");
  if (!f) return 3;
  const size_t n = fwrite(out.data(), sizeof(uint32_t), out.size(), f);
  fclose(f);
  return n == out.size() ? 0 : 3;
}
