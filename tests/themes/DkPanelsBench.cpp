// Speed of the Zudadez2 theme beside Default, of theme switches and of the
// panels' live resize, under Wine (classic look):
// - a 40-item toolbar repainted, and a 300-item popup opened, under each theme;
// - a switch Default <-> Zudadez2 of a form with 10 toolbars and 2 panels;
// - one step of a smooth docked-panel resize with a list filling the panel.
//   scripts/bench themes_dkpanels_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <memory>
#include <string>

#include "bench/KovBench.h"
#include "gui/GuiTestUtil.h"
#include "themes/DkPanelsScene.h"
#include "themes/TBTThemes.h"
#include "themes/ThemesBench.h"
#include "toolbar/TBGalleryForm.h"
#include "toolbar/TBSettings.h"

namespace {

// The layer started once, the theme active and the screen's settings in
// force without system animations, for one benchmark.
struct TScope {
  explicit TScope(const wchar_t* theme) {
    themesbench::StartLayer();
    SetActiveTheme(theme);
    tbtest::TakeScreen(Settings);
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
};

void RepaintToolbar(kovbench::TRun& run, const wchar_t* theme) {
  TScope scope(theme);
  TForm form(nullptr);
  form.SetBounds(0, 0, 1900, 160);
  TTBCustomImageList* images = tbtest::MakeGalleryImages(&form);
  auto* dock = dkscene::AddDock(&form, dpTop);
  auto* bar = dkscene::AddBar(&form, dock, 0, L"Bar");
  bar->SetImages(images);
  for (int i = 0; i < 40; ++i) {
    auto* item = dkscene::AddItem(&form, bar->Items(), (L"Item " + IntToStr(i)).c_str());
    item->SetImageIndex(i % 8);
    item->SetDisplayMode(nbdmImageAndText);
  }
  form.Show();
  guitest::Settle();
  run.Measure([&] { RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); });
  run.Note("40 buttons with images and captions on a docked themed toolbar, " + std::to_string(bar->Width()) +
           " x " + std::to_string(bar->Height()) + " pixels, erased and painted");
}

void OpenPopup(kovbench::TRun& run, const wchar_t* theme) {
  TScope scope(theme);
  TForm form(nullptr);
  TTBCustomImageList* images = tbtest::MakeGalleryImages(&form);
  auto* menu = new TTBTSubmenuItem(&form);
  menu->SetSubMenuImages(images);
  for (int i = 0; i < 300; ++i) {
    auto* item = dkscene::AddItem(&form, menu, (L"Command number " + IntToStr(i)).c_str());
    if (i % 3 == 0) item->SetShortCut(ShortCut('A' + i % 26, ssCtrl));
    if (i % 6 == 0) {
      item->SetImageIndex(i % 8);
      item->SetEnabled(false);
    }
  }
  themesbench::MeasurePopupOpen(run, menu);
  run.Note("300 themed items (50 disabled with images, 100 with shortcuts): create, lay out, place, show, "
           "paint, then select the first item and repaint");
}

void ToolbarRepaint40Default(kovbench::TRun& run) { RepaintToolbar(run, L"Default"); }
void ToolbarRepaint40Zudadez2(kovbench::TRun& run) { RepaintToolbar(run, L"Zudadez2"); }
void PopupOpen300Default(kovbench::TRun& run) { OpenPopup(run, L"Default"); }
void PopupOpen300Zudadez2(kovbench::TRun& run) { OpenPopup(run, L"Zudadez2"); }
KOV_BENCHMARK(ToolbarRepaint40Default);
KOV_BENCHMARK(ToolbarRepaint40Zudadez2);
KOV_BENCHMARK(PopupOpen300Default);
KOV_BENCHMARK(PopupOpen300Zudadez2);

// Every window of the form is told, re-framed and repainted before the
// switch counts as done.
void ThemeSwitch10Toolbars2Panels(kovbench::TRun& run) {
  TScope scope(L"Default");
  std::unique_ptr<TComponent> owner(new TComponent(nullptr));
  dkscene::TScene s = dkscene::Build(owner.get());
  for (int b = 0; b < 8; ++b) {
    auto* bar = dkscene::AddBar(s.Form, s.Top, 1 + b / 4, (L"Bar " + IntToStr(b)).c_str());
    for (int i = 0; i < 10; ++i) dkscene::AddItem(s.Form, bar->Items(), (L"B" + IntToStr(i)).c_str());
  }
  s.Form->Show();
  guitest::Settle();
  bool zudadez2 = false;
  run.Measure([&] {
    zudadez2 = !zudadez2;
    SetActiveTheme(zudadez2 ? L"Zudadez2" : L"Default");
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  SetActiveTheme(L"Default");
  run.Note("10 docked toolbars (View: a combo box and two drop-down lists; Navigator: two labels and a spin "
           "edit), 2 docked panels with lists; each sample switches to the other "
           "theme (alternately Zudadez2 and Default) and repaints the form");
}
KOV_BENCHMARK(ThemeSwitch10Toolbars2Panels);

// What a mouse move of a smooth edge drag does: the new docked width inside
// the dock's update bracket, the dock re-arranged, the form realigned and
// everything repainted.
void DockedPanelResizeStep(kovbench::TRun& run) {
  TScope scope(L"Default");
  std::unique_ptr<TComponent> owner(new TComponent(nullptr));
  dkscene::TScene s = dkscene::Build(owner.get());
  s.Form->Show();
  guitest::Settle();
  int step = 0;
  run.Measure([&] {
    step = (step + 1) % 40;
    s.Right->BeginUpdate();
    s.Editors->SetDockedWidth(375 + (step < 20 ? step : 40 - step));
    s.Right->EndUpdate();
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  run.Note("the Special editors panel (a 30-line list filling it) one pixel wider or narrower, dock and form "
           "re-arranged and repainted");
}
KOV_BENCHMARK(DockedPanelResizeStep);

}  // namespace
