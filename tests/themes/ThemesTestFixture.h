#pragma once
// The shared fixture of the Windows theme tests: the themed layer started
// once per program, visual styles switched off so the classic look is drawn
// (what Wine shows without a visual style) with flat menus off, and a 32-bit
// memory DIB to paint into, cleared to a colour no theme uses. Expected colours come from
// GetSysColor, positions from the routines' own rules.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Forms.h"
#include "gui/Graphics.h"
#include "themes/TBTDefaultTheme.h"
#include "themes/TBTStartup.h"
#include "themes/TBTThemes.h"
#include "themes/TBTUtils.h"

namespace themestest {

// Starts the themed layer for the whole program and stops it at the end.
class TThemesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    TBTStartup();
    ThemeManager->SetEnableVisualStyles(false);
  }
  void TearDown() override { TBTShutdown(); }
};

inline const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TThemesEnvironment);

constexpr COLORREF kBackground = RGB(255, 0, 255);

inline COLORREF Sys(int index) { return GetSysColor(index); }
inline COLORREF Rgb(TColor c) { return ColorToRGB(c); }

class TCanvasTest : public ::testing::Test {
 protected:
  // Flat menus off, whatever the system says, unless a test turns them on.
  void SetUp() override {
    ThemeManager->SetFlatMenuStyle(1);
    Reset(64, 48);
  }
  void TearDown() override { ThemeManager->SetFlatMenuStyle(0); }

  // A fresh W x H bitmap filled with the background.
  void Reset(int width, int height) {
    bitmap_ = std::make_unique<TBitmap>(width, height, pf32bit);
    Clear();
  }
  void Clear() {
    HBRUSH b = CreateSolidBrush(kBackground);
    RECT r{0, 0, bitmap_->Width(), bitmap_->Height()};
    FillRect(bitmap_->Canvas()->Handle(), &r, b);
    DeleteObject(b);
  }
  TCanvas* Canvas() { return bitmap_->Canvas(); }
  HDC Dc() { return bitmap_->Canvas()->Handle(); }
  COLORREF At(int x, int y) {
    GdiFlush();
    const uint8_t* p = bitmap_->ScanLine(y) + x * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // Pixels of the rectangle that differ from the background.
  int Painted(const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != kBackground) ++n;
    return n;
  }
  int PaintedAll() { return Painted(RECT{0, 0, bitmap_->Width(), bitmap_->Height()}); }
  // The set bits of a glyph pattern painted centred in R have Color.
  void ExpectGlyph(const RECT& r, int w, int h, const uint16_t* pattern, COLORREF color) {
    const int x0 = (r.left + r.right - w + 1) / 2, y0 = (r.top + r.bottom - h + 1) / 2;
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx) {
        if (!(pattern[gy] & (0x80 >> gx))) continue;
        EXPECT_EQ(At(x0 + gx, y0 + gy), color) << gx << "," << gy;
      }
  }
  int Width() const { return bitmap_->Width(); }
  int Height() const { return bitmap_->Height(); }

  std::unique_ptr<TBitmap> bitmap_;
};

// An item info as the viewers fill it: zeroed, then set field by field.
inline TTBTItemInfo ItemInfo(int viewType, int options = 0, bool enabled = true,
                             TTBTHoverKind hover = hkNone) {
  TTBTItemInfo i{};
  i.ViewType = viewType;
  i.ItemOptions = options;
  i.Enabled = enabled;
  i.HoverKind = hover;
  return i;
}

// The Default theme the nexus holds.
inline TTBTDefaultTheme* Default() {
  auto* t = dynamic_cast<TTBTDefaultTheme*>(ActiveTheme);
  EXPECT_NE(t, nullptr);
  return t;
}

// The Default theme the nexus holds, drawn classic.
class TDefaultThemeTest : public TCanvasTest {
 protected:
  void SetUp() override {
    TCanvasTest::SetUp();
    ASSERT_FALSE(VisualStylesActive);
    theme_ = Default();
    ASSERT_NE(theme_, nullptr);
  }
  TTBTDefaultTheme* theme_ = nullptr;
};

}  // namespace themestest
