// Speed of the themed layer under Wine (Default theme, classic look), each
// beside the unthemed framework in the same run: opening a 300-item popup
// (50 disabled items with images) with one selection step, and repainting a
// 40-item toolbar with images and captions.
//   scripts/bench themes_layer_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <memory>
#include <string>

#include "bench/KovBench.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "themes/TBTItems.h"
#include "themes/ThemedToolbarHost.h"
#include "themes/ThemesBench.h"
#include "toolbar/TBGalleryForm.h"
#include "toolbar/TBSettings.h"

namespace {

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
  themesbench::StartLayer();
  TTBFixedSettings settings;  // no system animation either
  tbtest::TakeScreen(settings);
  TTBSettingsScope scope(&settings);
  TForm form(nullptr);
  TTBCustomImageList* images = tbtest::MakeGalleryImages(&form);
  std::unique_ptr<TTBCustomItem> menu(MakeMenu<TItem, TSubmenu>(&form, images));
  themesbench::MeasurePopupOpen(run, menu.get());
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

// A shown 40-item toolbar with images and captions, repainted whole
// (erase and paint) until the paint is done.
template <class TItem, class TBar>
void RepaintToolbar(kovbench::TRun& run, const char* what) {
  themesbench::StartLayer();
  TTBFixedSettings settings;
  tbtest::TakeScreen(settings);
  TTBSettingsScope scope(&settings);
  TForm form(nullptr);
  form.SetBounds(0, 0, 1900, 160);
  TTBCustomImageList* images = tbtest::MakeGalleryImages(&form);
  auto* bar = new TBar(&form);
  bar->Items->SetSubMenuImages(images);
  for (int i = 0; i < 40; ++i) {
    auto* item = new TItem(&form);
    item->SetCaption(L"Item " + IntToStr(i));
    item->SetImageIndex(i % 8);
    item->SetDisplayMode(nbdmImageAndText);
    bar->Items->Add(item);
  }
  bar->SetParent(&form);
  form.Show();
  guitest::Settle();
  run.Measure([&] { RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); });
  run.Note(std::string(what) + ": 40 buttons with images and captions, " + std::to_string(bar->Width()) + " x " +
           std::to_string(bar->Height()) + " pixels, erased and painted");
}

void ToolbarRepaint40Plain(kovbench::TRun& run) {
  RepaintToolbar<TTBCustomItem, tbtest::TTestToolbar>(run, "framework items, classic look");
}
void ToolbarRepaint40Themed(kovbench::TRun& run) {
  RepaintToolbar<TTBTItem, themestest::TThemedToolbar>(run, "themed items, Default theme");
}
KOV_BENCHMARK(ToolbarRepaint40Plain);
KOV_BENCHMARK(ToolbarRepaint40Themed);

}  // namespace
