// Speed of the themed layer under Wine (Default theme, classic look), each
// beside the unthemed framework in the same run: opening a 300-item popup
// (50 disabled items with images) with one selection step.
//   scripts/bench themes_layer_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <memory>
#include <string>

#include "bench/KovBench.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "themes/TBTItems.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTStartup.h"
#include "toolbar/TBGalleryForm.h"
#include "toolbar/TBSettings.h"

namespace {

struct TLayer {
  TLayer() {
    TBTStartup();
    ThemeManager->SetEnableVisualStyles(false);
    MenuAnimation->SetAnimationMode(amNone);
  }
};

void Layer() { static TLayer layer; }

// A 300-item menu: every sixth item disabled with an image, every third with
// a shortcut.
template <class TItem, class TSubmenu>
TTBCustomItem* MakeMenu(TComponent* owner, TImageList* images) {
  auto* menu = new TSubmenu(owner);
  menu->SetSubMenuImages(images);
  for (int i = 0; i < 300; ++i) {
    auto* item = new TItem(owner);
    item->SetCaption(L"Command number " + IntToStr(i));
    if (i % 3 == 0) item->SetShortCut(ShortCut('A' + i % 26, ssCtrl));
    if (i % 6 == 0) {
      item->SetImageIndex(i % 8);
      item->SetEnabled(false);
    }
    menu->Add(item);
  }
  return menu;
}

template <class TItem, class TSubmenu>
void OpenPopup(kovbench::TRun& run, const char* what) {
  Layer();
  TTBFixedSettings settings;  // no system animation either
  tbtest::TakeScreen(settings);
  TTBSettingsScope scope(&settings);
  TForm form(nullptr);
  TTBCustomImageList* images = tbtest::MakeGalleryImages(&form);
  std::unique_ptr<TTBCustomItem> menu(MakeMenu<TItem, TSubmenu>(&form, images));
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
  run.Note(std::string(what) + ": 300 items (50 disabled with images, 100 with shortcuts): create, lay out, "
           "place, show, paint, then select the first item and repaint");
}

void PopupOpen300Plain(kovbench::TRun& run) {
  OpenPopup<TTBCustomItem, tbtest::TTestSubmenuItem>(run, "framework items, classic look");
}
void PopupOpen300Themed(kovbench::TRun& run) {
  OpenPopup<TTBTItem, TTBTSubmenuItem>(run, "themed items, Default theme");
}
KOV_BENCHMARK(PopupOpen300Plain);
KOV_BENCHMARK(PopupOpen300Themed);

}  // namespace
