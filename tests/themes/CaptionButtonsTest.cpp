// The glyphs of the system's symbol font that the themed layer draws: the
// minimise, restore and close buttons the Default theme draws for a
// maximised document in the menu bar (the system's own caption buttons,
// DrawFrameControl), its scroll buttons of long popups and the arrows of the
// list's scroll bar (the system's scroll buttons). Where that font is
// missing the system draws letters instead (Wine without its Marlett shows
// "0", "2" and "r", "5", "6", "3" and "4"); the glyphs still show.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gui/ScreenCopy.h"
#include "themes/GlyphScenes.h"
#include "themes/ThemesTestFixture.h"
#include "toolbar/TBCaptionGlyphs.h"

using namespace themestest;

namespace {

// The size of the buttons in the menu bar (the button viewer's rule).
SIZE MenuButtonSize() {
  return SIZE{std::max(GetSystemMetrics(SM_CXMENUSIZE) - ActiveTheme->MenuMDIDW(), 0),
              std::max(GetSystemMetrics(SM_CYMENUSIZE) - ActiveTheme->MenuMDIDH(), 0)};
}

using TPicture = TGlyphPicture;

// How far a pixel is from the button face towards the glyph's colour, 0 to
// 1 (an inactive glyph's light shadow counts too).
double Ink(uint32_t pixel, bool inactive) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), ink = GetSysColor(inactive ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
  auto lum = [](int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; };
  const double f = lum(GetRValue(face), GetGValue(face), GetBValue(face));
  const double t = lum(GetRValue(ink), GetGValue(ink), GetBValue(ink));
  const double p = lum((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  return std::abs(f - p) / std::abs(f - t);
}

// The glyph's pixels: inside the raised edges, at least `level` inked.
std::vector<bool> GlyphPixels(const TPicture& p, double level, bool inactive) {
  std::vector<bool> m(p.Pixels.size(), false);
  for (int y = 2; y < p.H - 2; ++y)
    for (int x = 2; x < p.W - 2; ++x) m[static_cast<size_t>(y * p.W + x)] = Ink(p.At(x, y), inactive) >= level;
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
::testing::AssertionResult SameGlyph(const TPicture& got, const TPicture& want, bool inactive = false) {
  if (got.W != want.W || got.H != want.H) return ::testing::AssertionFailure() << "the sizes differ";
  for (int y = 0; y < got.H; ++y)
    for (int x = 0; x < got.W; ++x) {
      if (x >= 2 && y >= 2 && x < got.W - 2 && y < got.H - 2) continue;
      if (got.At(x, y) != want.At(x, y))
        return ::testing::AssertionFailure() << "the edge differs at " << x << "," << y;
    }
  const auto gotInk = GlyphPixels(got, 0.5, inactive);
  const double onTheirs = NearShare(gotInk, GlyphPixels(want, 0.15, inactive), got.W, got.H);
  const double onOurs = NearShare(GlyphPixels(want, 0.4, inactive), gotInk, got.W, got.H);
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

// Runs the peer program beside this one at the sizes given and reads what
// it painted: per size and scene, its drawing and the system's there.
bool RunPeer(const std::vector<SIZE>& sizes, bool& fontFound, std::vector<TPicture>& pictures) {
  wchar_t self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"themes_caption_peer.exe";
  const std::wstring out = std::wstring(temp) + L"kov-caption-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  std::wstring command = L"\"" + exe + L"\" \"" + out + L"\"";
  for (const SIZE& s : sizes) command += L" " + std::to_wstring(s.cx) + L" " + std::to_wstring(s.cy);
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
  std::vector<uint32_t> data;
  uint32_t block[4096];
  for (size_t n; (n = fread(block, sizeof(uint32_t), 4096, f)) > 0;) data.insert(data.end(), block, block + n);
  fclose(f);
  DeleteFileW(out.c_str());
  if (data.size() < 2) return false;
  fontFound = data[0] != 0;
  size_t at = 2;
  for (uint32_t i = 0; i < data[1]; ++i) {
    if (at + 2 > data.size()) return false;
    const int w = static_cast<int>(data[at]), h = static_cast<int>(data[at + 1]);
    at += 2;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (at + n > data.size()) return false;
    pictures.push_back(TPicture{w, h, std::vector<uint32_t>(data.begin() + static_cast<ptrdiff_t>(at),
                                                            data.begin() + static_cast<ptrdiff_t>(at + n))});
    at += n;
  }
  return at == data.size();
}

// With KOV_SCREENSHOTS naming a folder, the pictures row by row (each row's
// pictures side by side, 4 pixels apart) as a BMP there, to look at.
void SaveForLooking(const std::vector<std::vector<const TPicture*>>& rows, const wchar_t* name) {
  const std::wstring folder = guitest::ScreenshotFolder();
  if (folder.empty()) return;
  int w = 0, h = 0;
  for (const auto& row : rows) {
    int rw = 0, rh = 0;
    for (const TPicture* p : row) rw += p->W + 4, rh = std::max(rh, p->H);
    w = std::max(w, rw);
    h += rh + 4;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0x808080);
  int top = 0;
  for (const auto& row : rows) {
    int left = 0, rh = 0;
    for (const TPicture* p : row) {
      for (int y = 0; y < p->H; ++y)
        for (int x = 0; x < p->W; ++x) pixels[static_cast<size_t>((top + y) * w + left + x)] = p->At(x, y);
      left += p->W + 4;
      rh = std::max(rh, p->H);
    }
    top += rh + 4;
  }
  guitest::SaveBmp(folder + L"\\" + name, pixels.data(), w, h);
}

class CaptionButtons : public TDefaultThemeTest {};

}  // namespace

// Without the font a process of its own paints every scene: the program's
// glyphs have the shapes the system draws with its font (here, in this
// process, which found the font when it started); at the menu bar's size,
// the scroll bar's and larger ones. Where the system draws a button
// differently there it draws a letter, not the glyph: Wine does so for
// caption buttons, while it draws scroll arrows as polygons with or without
// the font (Windows draws them as characters of the font too).
TEST_F(CaptionButtons, WithoutTheSystemsSymbolFontTheGlyphsStillShow) {
  if (!SystemHasCaptionGlyphFont()) GTEST_SKIP() << "no symbol font here to compare with";
  // The menu bar's size, the list's scroll bar (square buttons), and larger
  // buttons (another metric, a larger font).
  const SIZE menu = MenuButtonSize();
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const std::vector<SIZE> sizes{menu, {bar, bar}, {24, 22}, {32, 30}, {30, 30}, {30, 14}};
  bool fontFound = true;
  std::vector<TPicture> pictures;
  {
    TFontAway away;
    if (!away.Moved()) GTEST_SKIP() << "the symbol font cannot be taken away here";
    ASSERT_TRUE(RunPeer(sizes, fontFound, pictures));
  }
  if (fontFound) GTEST_SKIP() << "the system finds its symbol font elsewhere";
  size_t i = 0;
  int lettered = 0;
  std::vector<TPicture> wanted;
  wanted.reserve(pictures.size() / 2);
  for (const SIZE& size : sizes)
    for (const TGlyphScene& s : GlyphScenes(size.cx, size.cy)) {
      SCOPED_TRACE(s.Name);
      ASSERT_LT(i + 1, pictures.size());
      const TPicture& want = wanted.emplace_back(SystemGlyphPicture(s));
      const bool inactive = (s.State & DFCS_INACTIVE) != 0;
      EXPECT_TRUE(SameGlyph(pictures[i], want, inactive));
      if (pictures[i + 1].Pixels != want.Pixels) {
        ++lettered;
        EXPECT_FALSE(SameGlyph(pictures[i + 1], want, inactive));
      }
      if (s.Type == DFC_CAPTION) {
        EXPECT_NE(pictures[i + 1].Pixels, want.Pixels);
      }
      i += 2;
    }
  EXPECT_EQ(i, pictures.size());
  EXPECT_GT(lettered, 0);
  // Per scene: the system's with the font, the program's and the system's
  // without it.
  std::vector<std::vector<const TPicture*>> rows;
  for (size_t k = 0; k < wanted.size() && 2 * k + 1 < pictures.size(); ++k)
    rows.push_back({&wanted[k], &pictures[2 * k], &pictures[2 * k + 1]});
  SaveForLooking(rows, L"symbol-glyphs.bmp");
}

// With the font every scene is the system's own drawing, pixel for pixel.
TEST_F(CaptionButtons, WithTheFontEachSceneIsTheSystemsOwnButton) {
  if (!SystemHasCaptionGlyphFont()) GTEST_SKIP() << "the system has no symbol font for its glyphs here";
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  for (const SIZE& size : {MenuButtonSize(), SIZE{bar, bar}, SIZE{30, 14}})
    for (const TGlyphScene& s : GlyphScenes(size.cx, size.cy)) {
      SCOPED_TRACE(s.Name);
      EXPECT_EQ(PaintGlyphPicture(s.W, s.H, s.Paint).Pixels, SystemGlyphPicture(s).Pixels);
    }
}
