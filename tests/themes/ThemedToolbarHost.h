#pragma once
// A toolbar stand-in for the themed items without gtest (tests, sampler and
// benchmark share it): the framework's test host of a toolbar view,
// answering the themed view type and erasing through the theme.
#include "themes/TBTThemes.h"
#include "toolbar/TBTestHost.h"

namespace themestest {

class TThemedToolbar : public tbtest::TTestToolbar {
 public:
  explicit TThemedToolbar(TComponent* owner, TTBViewOrientation orientation = tbvoHorizontal, bool menuBar = false)
      : TTestToolbar(owner, orientation, menuBar), ViewType(menuBar ? vtMenuBar : vtNormalToolbar) {}
  int ViewType;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == MSG_QUERYVIEWTYPE) {
      m.Result = ViewType;
      return;
    }
    if (m.Msg == WM_ERASEBKGND && ActiveTheme) {
      RECT cr;
      GetClientRect(Handle(), &cr);
      TCanvas canvas;
      canvas.SetHandle(reinterpret_cast<HDC>(m.WParam));
      ActiveTheme->PaintBackgnd(&canvas, cr, cr, cr, ActiveTheme->GetViewColor(ViewType), false, ViewType);
      canvas.SetHandle(nullptr);
      m.Result = 1;
      return;
    }
    TTestToolbar::WndProc(m);
  }
};

}  // namespace themestest
