// Not a test by itself: started by CaptionButtonsTest.cpp in a process of
// its own (which the test starts after taking the system's symbol font
// away, since a process finds its fonts when it starts). It paints the
// scenes of GlyphScenes.h at each size given, the program's drawing and the
// system's own beside it, and writes
//   int32 font found (SystemHasCaptionGlyphFont), int32 picture count,
//   then per picture int32 W, int32 H and W x H 32-bit pixels, row by row:
//   for each size, for each scene, the program's picture, then the system's.
// Usage: themes_caption_peer OUTFILE W H [W H]... Exit code 0 when written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "themes/GlyphScenes.h"
#include "themes/TBTStartup.h"
#include "toolbar/TBCaptionGlyphs.h"

using namespace themestest;

int wmain(int argc, wchar_t** argv) {
  if (argc < 4 || argc % 2 != 0) return 2;
  TBTStartup();
  ThemeManager->SetEnableVisualStyles(false);
  std::vector<TGlyphPicture> pictures;
  for (int i = 2; i + 1 < argc; i += 2) {
    const int w = _wtoi(argv[i]), h = _wtoi(argv[i + 1]);
    if (w <= 0 || h <= 0) return 2;
    for (const TGlyphScene& s : GlyphScenes(w, h)) {
      pictures.push_back(PaintGlyphPicture(s.W, s.H, s.Paint));
      pictures.push_back(SystemGlyphPicture(s));
    }
  }
  std::vector<uint32_t> out{SystemHasCaptionGlyphFont() ? 1u : 0u, static_cast<uint32_t>(pictures.size())};
  for (const TGlyphPicture& p : pictures) {
    out.push_back(static_cast<uint32_t>(p.W));
    out.push_back(static_cast<uint32_t>(p.H));
    out.insert(out.end(), p.Pixels.begin(), p.Pixels.end());
  }
  TBTShutdown();
  FILE* f = _wfopen(argv[1], L"wb");
  if (!f) return 3;
  const size_t n = fwrite(out.data(), sizeof(uint32_t), out.size(), f);
  fclose(f);
  return n == out.size() ? 0 : 3;
}
