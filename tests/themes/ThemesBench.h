#pragma once
// What the themes' benchmarks share: the themed layer started once, in the
// classic look without menu animation, and the opening of a popup timed.
#include <windows.h>

#include "bench/KovBench.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTStartup.h"
#include "themes/TBTThemes.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBView.h"

namespace themesbench {

inline void StartLayer() {
  struct TLayer {
    TLayer() {
      TBTStartup();
      ThemeManager->SetEnableVisualStyles(false);
      MenuAnimation->SetAnimationMode(amNone);
    }
  };
  static TLayer layer;
}

// `menu`'s popup made, laid out, placed, shown and painted, then its first
// item selected and painted again; closed between the runs.
inline void MeasurePopupOpen(kovbench::TRun& run, TTBCustomItem* menu) {
  TTBPopupWindow* popup = nullptr;
  run.Measure(
      [&] {
        popup = menu->CreatePopup(nullptr, nullptr, false, false, false, MakePoint(100, 40), tbpaLeft);
        RedrawWindow(popup->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        TTBView* v = popup->View();
        v->SetSelected(v->NextSelectable(nullptr, true));
        RedrawWindow(popup->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      },
      [&] {
        delete popup;
        popup = nullptr;
      });
  delete popup;
}

}  // namespace themesbench
