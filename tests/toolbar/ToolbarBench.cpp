// Speed of the toolbar framework under Wine: the layout of a wrapped
// toolbar of 200 items beside one of 50 (the time per item should not
// grow), and opening a 500-item popup until it is painted beside a 20-item
// one (a menu must open at once).
//   scripts/bench toolbar_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <memory>
#include <string>

#include "bench/KovBench.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "toolbar/TBGalleryForm.h"
#include "toolbar/TBSettings.h"

using namespace tbtest;

namespace {

// A form with one wrapped toolbar of `count` image-and-caption buttons.
struct TToolbarScene {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TTestToolbar* Bar;
  explicit TToolbarScene(int count) {
    Form->SetBounds(0, 0, 900, 700);
    TTBCustomImageList* images = MakeGalleryImages(Form.get());
    Bar = new TTestToolbar(Form.get());
    Bar->SetParent(Form.get());
    Bar->Items->SetSubMenuImages(images);
    Bar->View->SetWrapOffset(800);
    for (int i = 0; i < count; ++i) {
      TTBCustomItem* item = AddItem(Form.get(), Bar->Items, (L"Tool " + IntToStr(i)).c_str());
      item->SetImageIndex(i % 8);
      item->SetDisplayMode(nbdmImageAndText);
      if (i % 10 == 9) AddSeparator(Form.get(), Bar->Items);
    }
    Form->Show();
    guitest::Settle();
  }
};

void Layout(kovbench::TRun& run, int count) {
  TToolbarScene scene(count);
  TTBView* v = scene.Bar->View;
  // Each layout wraps at another width, so that every one moves items and
  // repaints the toolbar.
  bool narrow = false;
  run.Measure([&] { v->UpdatePositions(); },
              [&] {
                narrow = !narrow;
                v->SetWrapOffset(narrow ? 760 : 800);
              });
  run.Note(std::to_string(count) + " buttons with image and caption, a separator every 10, wrapped at 760 or 800 px "
           "into " + std::to_string(v->WrappedLines() + 1) + " lines; one layout: measure, place, repaint");
}

void ToolbarLayout200(kovbench::TRun& run) { Layout(run, 200); }
void ToolbarLayout50(kovbench::TRun& run) { Layout(run, 50); }
KOV_BENCHMARK(ToolbarLayout200);
KOV_BENCHMARK(ToolbarLayout50);

void OpenPopup(kovbench::TRun& run, int count) {
  TTBFixedSettings settings;  // no animation: the time is the framework's
  TakeScreen(settings);
  TTBSettingsScope scope(&settings);
  TToolbarScene scene(0);
  TTBCustomItem* menu = AddSubmenu(scene.Form.get(), scene.Bar->Items, L"Menu");
  for (int i = 0; i < count; ++i) {
    TTBCustomItem* item = AddItem(scene.Form.get(), menu, (L"Command number " + IntToStr(i)).c_str(),
                                  i % 3 ? scNone : ShortCut('A' + i % 26, ssCtrl));
    item->SetImageIndex(i % 5 == 0 ? i % 8 : -1);
  }
  TTBPopupWindow* popup = nullptr;
  run.Measure(
      [&] {
        popup = menu->CreatePopup(nullptr, nullptr, false, false, false, MakePoint(100, 100), tbpaLeft);
        RedrawWindow(popup->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      },
      [&] {
        delete popup;
        popup = nullptr;
      });
  run.Note(std::to_string(count) + " menu items (every third with a shortcut, every fifth with an image): "
           "create, lay out, place, show and paint the popup");
  delete popup;
}

void PopupOpen500(kovbench::TRun& run) { OpenPopup(run, 500); }
void PopupOpen20(kovbench::TRun& run) { OpenPopup(run, 20); }
KOV_BENCHMARK(PopupOpen500);
KOV_BENCHMARK(PopupOpen20);

}  // namespace
