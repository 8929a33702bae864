// The minimise, restore and close buttons the Default theme draws for a
// maximised document in the menu bar: the system's own caption buttons
// (DrawFrameControl), whose glyphs are characters of the system's symbol
// font, and the same glyphs where that font is missing, which Wine without
// its Marlett shows as the letters "0", "2" and "r".
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "themes/ThemesTestFixture.h"
#include "toolbar/TBCaptionGlyphs.h"

using namespace themestest;

namespace {

constexpr UINT kKinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
const char* const kKindNames[] = {"minimise", "restore", "close"};

// The size of the buttons in the menu bar (the button viewer's rule).
SIZE MenuButtonSize() {
  return SIZE{std::max(GetSystemMetrics(SM_CXMENUSIZE) - ActiveTheme->MenuMDIDW(), 0),
              std::max(GetSystemMetrics(SM_CYMENUSIZE) - ActiveTheme->MenuMDIDH(), 0)};
}

struct TPicture {
  int W = 0, H = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB, row by row
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * W + x)] & 0xFFFFFF; }
};

TPicture Paint(int w, int h, const std::function<void(HDC, RECT)>& paint) {
  TBitmap bitmap(w, h, pf32bit);
  const RECT r{0, 0, w, h};
  FillRect(bitmap.Canvas()->Handle(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  paint(bitmap.Canvas()->Handle(), r);
  GdiFlush();
  TPicture p{w, h, {}};
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y));
    p.Pixels.insert(p.Pixels.end(), row, row + w);
  }
  return p;
}

TPicture SystemButton(int w, int h, UINT state) {
  return Paint(w, h, [state](HDC dc, RECT r) { DrawFrameControl(dc, &r, DFC_CAPTION, state); });
}

TPicture ThemeButton(int w, int h, UINT kind, bool pushed) {
  TTBTItemInfo info = ItemInfo(vtNormalToolbar, ioToolbarStyle);
  info.Pushed = pushed;
  return Paint(w, h, [&](HDC dc, RECT r) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    ActiveTheme->PaintMDIButton(&canvas, r, info, kind);
    canvas.SetHandle(nullptr);
  });
}

// How far a pixel is from the button face towards the button text, 0 to 1.
double Ink(uint32_t pixel) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
  auto lum = [](int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; };
  const double f = lum(GetRValue(face), GetGValue(face), GetBValue(face));
  const double t = lum(GetRValue(text), GetGValue(text), GetBValue(text));
  const double p = lum((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  return (f - p) / (f - t);
}

// The glyph's pixels: inside the raised edges, at least `level` inked.
std::vector<bool> GlyphPixels(const TPicture& p, double level) {
  std::vector<bool> m(p.Pixels.size(), false);
  for (int y = 2; y < p.H - 2; ++y)
    for (int x = 2; x < p.W - 2; ++x) m[static_cast<size_t>(y * p.W + x)] = Ink(p.At(x, y)) >= level;
  return m;
}

// The share of A's pixels that have a pixel of B at most one pixel away.
double NearShare(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h) {
  int n = 0, hits = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!a[static_cast<size_t>(y * w + x)]) continue;
      ++n;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < w && v < h && b[static_cast<size_t>(v * w + u)];
        }
      hits += found;
    }
  return n ? static_cast<double>(hits) / n : 0.0;
}

// The glyph of `got` has the shape of the system's in `want`: each pixel of
// the one lies on or next to the other's ink (anti-aliased edges count for
// the first direction, only solid ink for the second), and the raised edges
// are the system's.
::testing::AssertionResult SameGlyph(const TPicture& got, const TPicture& want) {
  for (int y = 0; y < got.H; ++y)
    for (int x = 0; x < got.W; ++x) {
      if (x >= 2 && y >= 2 && x < got.W - 2 && y < got.H - 2) continue;
      if (got.At(x, y) != want.At(x, y))
        return ::testing::AssertionFailure() << "the edge differs at " << x << "," << y;
    }
  const auto gotInk = GlyphPixels(got, 0.5);
  const double onTheirs = NearShare(gotInk, GlyphPixels(want, 0.15), got.W, got.H);
  const double onOurs = NearShare(GlyphPixels(want, 0.4), gotInk, got.W, got.H);
  if (onTheirs >= 0.9 && onOurs >= 0.9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "of the glyph drawn " << onTheirs << " lies on the system's, of the system's "
                                       << onOurs << " on the one drawn";
}

// Takes the symbol font out of the system's font folder for as long as it
// lives (processes started meanwhile do not find it) and puts it back.
class TFontAway {
 public:
  TFontAway() {
    wchar_t dir[MAX_PATH], temp[MAX_PATH];
    GetWindowsDirectoryW(dir, MAX_PATH);
    GetTempPathW(MAX_PATH, temp);
    font_ = std::wstring(dir) + L"\\Fonts\\marlett.ttf";
    kept_ = std::wstring(temp) + L"kov-marlett-" + std::to_wstring(GetCurrentProcessId()) + L".ttf";
    moved_ = MoveFileExW(font_.c_str(), kept_.c_str(), MOVEFILE_COPY_ALLOWED) != FALSE;
  }
  ~TFontAway() {
    if (moved_ && !MoveFileExW(kept_.c_str(), font_.c_str(), MOVEFILE_COPY_ALLOWED))
      ADD_FAILURE() << "the symbol font could not be put back; it is in the temporary folder";
  }
  bool Moved() const { return moved_; }

 private:
  std::wstring font_, kept_;
  bool moved_ = false;
};

// Runs the peer program beside this one and reads what it painted.
bool RunPeer(int w, int h, bool& fontFound, std::vector<TPicture>& pictures) {
  wchar_t self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"themes_caption_peer.exe";
  const std::wstring out = std::wstring(temp) + L"kov-caption-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  std::wstring command = L"\"" + exe + L"\" \"" + out + L"\" " + std::to_wstring(w) + L" " + std::to_wstring(h);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "the peer program did not start";
    return false;
  }
  CloseHandle(pi.hThread);
  const bool ended = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(pi.hProcess, 99);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  if (!ended || code != 0) {
    ADD_FAILURE() << "the peer program failed: " << code;
    return false;
  }
  FILE* f = _wfopen(out.c_str(), L"rb");
  if (!f) return false;
  std::vector<uint32_t> data(3 + 12 * static_cast<size_t>(w * h));
  const size_t n = fread(data.data(), sizeof(uint32_t), data.size(), f);
  fclose(f);
  DeleteFileW(out.c_str());
  if (n != data.size() || data[1] != static_cast<uint32_t>(w) || data[2] != static_cast<uint32_t>(h)) return false;
  fontFound = data[0] != 0;
  for (size_t i = 0; i < 12; ++i) {
    const auto first = data.begin() + 3 + static_cast<ptrdiff_t>(i * w * h);
    pictures.push_back(TPicture{w, h, std::vector<uint32_t>(first, first + w * h)});
  }
  return true;
}

class CaptionButtons : public TDefaultThemeTest {};

}  // namespace

TEST_F(CaptionButtons, TheDefaultThemeDrawsTheSystemsCaptionButtons) {
  if (!SystemHasCaptionGlyphFont()) GTEST_SKIP() << "the system has no symbol font for its caption glyphs here";
  const SIZE s = MenuButtonSize();
  for (int k = 0; k < 3; ++k)
    for (bool pushed : {false, true}) {
      SCOPED_TRACE(testing::Message() << kKindNames[k] << (pushed ? ", pushed" : ""));
      const TPicture got = ThemeButton(s.cx, s.cy, kKinds[k], pushed);
      const TPicture want = SystemButton(s.cx, s.cy, kKinds[k] | (pushed ? DFCS_PUSHED : 0));
      EXPECT_EQ(got.Pixels, want.Pixels);
    }
}

// Without the font a process of its own paints the buttons: the theme's
// glyphs have the shapes the system draws with its font (here, in this
// process, which found the font when it started), and the system's own
// buttons there do not; at the menu bar's size and at larger ones.
TEST_F(CaptionButtons, WithoutTheSystemsSymbolFontTheGlyphsStillShow) {
  if (!SystemHasCaptionGlyphFont()) GTEST_SKIP() << "no symbol font here to compare with";
  // The menu bar's size, and larger buttons (another metric, a larger font).
  const SIZE menu = MenuButtonSize();
  const SIZE sizes[] = {menu, {24, 22}, {32, 30}};
  struct TRun {
    SIZE Size;
    bool FontFound = true;
    std::vector<TPicture> Pictures;
  };
  std::vector<TRun> runs;
  {
    TFontAway away;
    if (!away.Moved()) GTEST_SKIP() << "the symbol font cannot be taken away here";
    for (const SIZE& s : sizes) {
      TRun run{s, true, {}};
      ASSERT_TRUE(RunPeer(s.cx, s.cy, run.FontFound, run.Pictures));
      runs.push_back(std::move(run));
    }
  }
  for (const TRun& run : runs) {
    if (run.FontFound) GTEST_SKIP() << "the system finds its symbol font elsewhere";
    for (int k = 0; k < 3; ++k)
      for (int pushed = 0; pushed < 2; ++pushed) {
        SCOPED_TRACE(testing::Message() << run.Size.cx << " x " << run.Size.cy << ", " << kKindNames[k]
                                        << (pushed ? ", pushed" : ""));
        const TPicture want = SystemButton(run.Size.cx, run.Size.cy, kKinds[k] | (pushed ? DFCS_PUSHED : 0));
        EXPECT_TRUE(SameGlyph(run.Pictures[static_cast<size_t>(k * 4 + pushed)], want));
        // The system there draws a letter of a text font: not the glyph.
        EXPECT_FALSE(SameGlyph(run.Pictures[static_cast<size_t>(k * 4 + 2 + pushed)], want));
      }
  }
}
