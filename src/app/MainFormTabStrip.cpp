// The main window's tab strip: the panel behind the tabs paints the top
// dock's themed background and follows visual-style, setting and theme
// changes.
#include "app/MainForm.h"
#include "foundation/XmTabControl.h"
#include "gui/ExtCtrls.h"
#include "themes/TBTThemes.h"
#include "themes/TBTToolbar.h"

void TFormMain::SetUpTabStrip() {
  // Behind the tabs the strip continues the top dock's themed background.
  TabPanel->WindowProc = [this, old = TabPanel->WindowProc](TMessage& m) {
    // The docks go before the panel when the window is freed.
    TTBTDock* top = toolbars_->TBTDockTop;
    const bool themed = !destroying_ && top && top->ThemedBackground();
    switch (themed ? m.Msg : 0) {
      case WM_ERASEBKGND:
        m.Result = 1;
        return;
      case WM_PRINTCLIENT:
        PaintTabPanel(reinterpret_cast<HDC>(m.WParam));
        m.Result = 0;
        return;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(TabPanel->Handle(), &ps);
        PaintTabPanel(dc);
        EndPaint(TabPanel->Handle(), &ps);
        m.Result = 0;
        return;
      }
      default: break;
    }
    old(m);
  };
  // A visual-style or system-setting change: a new close glyph and the tab
  // row's new height.
  WindowProc = [this, old = WindowProc](TMessage& m) {
    old(m);
    if ((m.Msg == WM_THEMECHANGED || m.Msg == WM_SETTINGCHANGE) && !destroying_) TabStripSystemChanged();
  };
  // A theme switch repaints the strip in the new theme's colours.
  auto* switcher = new TTBTSwitcher(this);
  switcher->OnThemeChange = [this](TObject*) {
    if (!destroying_ && TabPanel->HandleAllocated())
      RedrawWindow(TabPanel->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  };
}

void TFormMain::PaintTabPanel(HDC dc) {
  if (!ActiveTheme) return;
  RECT r = TabPanel->ClientRect();
  // One pixel more downwards: the strip joins the document below it.
  ++r.bottom;
  TCanvas canvas;
  canvas.SetHandle(dc);
  ActiveTheme->PaintDock(&canvas, r, r, 1);  // as the top dock
  canvas.SetHandle(nullptr);
}

void TFormMain::TabStripSystemChanged() {
  BuildCloseGlyph();
  UpdateTabPanelHeight(ActiveMDIChild(), false);
}
