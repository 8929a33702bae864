// Speed of the theme's drawing below the themed windows, into a memory DIB:
// one disabled (shaded) 16 x 16 image beside a plain image-list draw of the
// same image, a 22-pixel gradient band with and without the system's
// GradientFill, and the frame of a 300 x 400 popup.
//   scripts/bench themes_paint_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <memory>

#include "bench/KovBench.h"
#include "themes/TBTDefaultTheme.h"
#include "themes/TBTStartup.h"
#include "themes/TBTUtils.h"

namespace {

// Holds what the benchmarks share: one 16 x 16 masked image and a 400 x 400 target. Its
// constructor starts the themed layer and turns visual styles off, so the theme draws its classic
// look.
struct TScene {
  TScene() : Images(16, 16), Target(400, 400, pf32bit) {
    TBTStartup();
    ThemeManager->SetEnableVisualStyles(false);
    TBitmap strip(16, 16, pf24bit);
    HDC dc = strip.Canvas()->Handle();
    // Pixels where x + y divides by 5 get the mask colour, so (2, 3) ends up transparent while (1,
    // 0) gets RGB(16, 0, 128). The largest factor, 15 * 16 = 240, still fits a colour byte.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        SetPixel(dc, x, y, (x + y) % 5 == 0 ? RGB(255, 0, 255) : RGB(x * 16, y * 16, 128));
    Images.AddMasked(&strip, clFuchsia);
    RECT all{0, 0, 400, 400};
    FillRect(Target.Canvas()->Handle(), &all, GetSysColorBrush(COLOR_BTNFACE));
  }
  TImageList Images;
  TBitmap Target;
};

// Built on the first call and then reused, so each benchmark calls it before Measure to keep the
// setup out of the timing. The target is not cleared between benchmarks.
TScene& Scene() {
  static TScene scene;
  return scene;
}

void PlainImage(kovbench::TRun& run) {
  TScene& s = Scene();
  run.Measure([&] {
    s.Images.Draw(s.Target.Canvas(), 10, 10, 0, true);
    // GDI batches drawing calls; flushing inside the timed body charges each run with its own
    // drawing.
    GdiFlush();
  });
  run.Note("one 16 x 16 masked image, TImageList::Draw");
}
KOV_BENCHMARK(PlainImage);

void DisabledImage(kovbench::TRun& run) {
  TScene& s = Scene();
  run.Measure([&] {
    DrawImageShaded(s.Target.Canvas(), RECT{10, 10, 26, 26}, &s.Images, 0, 0);
    GdiFlush();
  });
  run.Note("the same image disabled (DrawImageShaded, level 0)");
}
KOV_BENCHMARK(DisabledImage);

void GradientBands(kovbench::TRun& run) {
  TScene& s = Scene();
  const TGradientFillFunc saved = GradientFillFunc;
  // A null pointer sends GradientFillRect down the band path. The pointer is global, so it must be
  // put back after measuring, or GradientSystem would fail when run later.
  GradientFillFunc = nullptr;
  run.Measure([&] {
    GradientFillRect(s.Target.Canvas()->Handle(), RECT{0, 0, 300, 22}, clBtnFace, clBtnShadow, 0);
    GdiFlush();
  });
  GradientFillFunc = saved;
  run.Note("300 x 22 left to right in one-pixel bands from the gradient cache");
}
KOV_BENCHMARK(GradientBands);

void GradientSystem(kovbench::TRun& run) {
  TScene& s = Scene();
  // Without this check the bands would be timed under the system's name.
  if (!GradientFillFunc) {
    run.Fail("msimg32 has no GradientFill");
    return;
  }
  run.Measure([&] {
    GradientFillRect(s.Target.Canvas()->Handle(), RECT{0, 0, 300, 22}, clBtnFace, clBtnShadow, 0);
    GdiFlush();
  });
  run.Note("the same with the system's GradientFill");
}
KOV_BENCHMARK(GradientSystem);

void PopupFrame(kovbench::TRun& run) {
  TScene& s = Scene();
  TTBTPopupInfo info{};
  info.ViewType = vtPopupMenu;
  info.BorderSize = {3, 3};
  run.Measure([&] {
    ActiveTheme->PaintPopupNCArea(s.Target.Canvas(), RECT{0, 0, 300, 400}, info);
    GdiFlush();
  });
  run.Note("Default classic frame of a 300 x 400 popup");
}
KOV_BENCHMARK(PopupFrame);

}  // namespace
