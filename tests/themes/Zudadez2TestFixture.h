#pragma once
// The Zudadez2 theme tests: the theme registered and one instance acquired
// per test, painting into the shared fixture's memory DIB.
#include "themes/TBTZudadez2Theme.h"
#include "themes/ThemesTestFixture.h"

namespace zudadez2test {

using namespace themestest;

class TZudadez2Environment : public ::testing::Environment {
 public:
  void SetUp() override { TBTZudadez2ThemeStartup(); }
  void TearDown() override { TBTZudadez2ThemeShutdown(); }
};

inline const ::testing::Environment* const g_zudadez2Environment =
    ::testing::AddGlobalTestEnvironment(new TZudadez2Environment);

class TZudadez2Test : public TCanvasTest {
 protected:
  void SetUp() override {
    TCanvasTest::SetUp();
    acquired_ = AcquireTheme(L"Zudadez2");
    theme_ = dynamic_cast<TTBTZudadez2Theme*>(acquired_);
    ASSERT_NE(theme_, nullptr);
  }
  void TearDown() override {
    ReleaseTheme(acquired_);
    TCanvasTest::TearDown();
  }
  const TZudadez2Colors& Colors() const { return theme_->Colors(); }
  TTBTTheme* acquired_ = nullptr;
  TTBTZudadez2Theme* theme_ = nullptr;
};

// The colour GetNearestColor gives on a 32-bit DIB: the colour itself.
inline COLORREF Mix(TColor c1, TColor c2, int w1) { return Rgb(ColorMix(c1, c2, w1)); }

}  // namespace zudadez2test
