// Speed of docks and floating toolbars under Wine: one step of a smooth
// drag in a dock of ten toolbars (a drag must follow the mouse), and the
// start of sizing a floating 200-item toolbar beside one layout of it (every
// wrap layout is computed then, each item's text measured once).
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/KovBench.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "toolbar/TBDock.h"
#include "toolbar/TBGalleryForm.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBToolbar.h"

using namespace tbtest;

namespace {

// Counts how often items measure themselves.
int g_measures = 0;

class TCountingViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override {
    ++g_measures;
    TTBItemViewer::CalcSize(Canvas, AWidth, AHeight);
  }
};

class TCountingItem : public TTBCustomItem {
 public:
  explicit TCountingItem(TComponent* AOwner) : TTBCustomItem(AOwner) {}
  TTBItemViewerClass GetItemViewerClass(TTBView*) override { return ItemViewerClassOf<TCountingViewer>(); }
};

struct TDockScene {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TTBDock* Dock;
  std::vector<TTBToolbar*> Bars;
  TDockScene() {
    Form->SetBounds(0, 0, 1200, 500);
    TTBCustomImageList* images = MakeGalleryImages(Form.get());
    Dock = new TTBDock(Form.get());
    Dock->SetParent(Form.get());
    for (int b = 0; b < 10; ++b) {
      auto* bar = new TTBToolbar(Form.get());
      bar->SetImages(images);
      for (int i = 0; i < 8; ++i) AddItem(Form.get(), bar->Items(), L"")->SetImageIndex(i);
      bar->SetDockRow(b / 4);
      bar->SetDockPos(b % 4 * 260);
      bar->SetParent(Dock);
      Bars.push_back(bar);
    }
    Form->Show();
    guitest::Settle();
  }
};

// What the drag loop does for each mouse move of a smooth drag within a
// dock: the window asks for a new place, the dock arranges its rows, and
// the windows repaint.
void DragStep10(kovbench::TRun& run) {
  TDockScene scene;
  TTBToolbar* bar = scene.Bars[1];
  int step = 0;
  run.Measure([&] {
    bar->SetDockPos(200 + step % 40 * 3);
    RedrawWindow(scene.Dock->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  },
              [&] { ++step; });
  run.Note("10 toolbars of 8 buttons in 3 rows of a top dock; one toolbar moved along its row: "
           "the dock arranges, then dock and toolbars repaint");
}
KOV_BENCHMARK(DragStep10);

struct TFloatingScene {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TTBToolbar* Bar;
  explicit TFloatingScene(int count) {
    Form->SetBounds(0, 0, 900, 700);
    TTBCustomImageList* images = MakeGalleryImages(Form.get());
    Bar = new TTBToolbar(Form.get());
    Bar->SetImages(images);
    for (int i = 0; i < count; ++i) {
      auto* item = new TCountingItem(Form.get());
      item->SetCaption(L"Tool " + IntToStr(i));
      item->SetImageIndex(i % 8);
      item->SetDisplayMode(nbdmImageAndText);
      Bar->Items()->Add(item);
    }
    Bar->SetParent(Form.get());
    Form->Show();
    Bar->SetFloatingPosition(MakePoint(100, 100));
    Bar->SetFloating(true);
    Bar->SetFloatingWidth(700);
    guitest::Settle();
  }
};

void SizingBegin200(kovbench::TRun& run) {
  TTBFixedSettings settings;
  TakeScreen(settings);
  TTBSettingsScope scope(&settings);
  TFloatingScene scene(200);
  g_measures = 0;
  int calls = 0;
  run.Measure(
      [&] {
        scene.Bar->SizingBegin(twshRight);
        ++calls;
      },
      [&] { scene.Bar->SizingEnd(); });
  scene.Bar->SizingEnd();
  run.Note("a floating toolbar of 200 buttons with image and caption: every wrap layout from one line to one "
           "item per line; item measurements per call: " +
           std::to_string(calls ? g_measures / calls : 0));
}
KOV_BENCHMARK(SizingBegin200);

void FloatingLayout200(kovbench::TRun& run) {
  TTBFixedSettings settings;
  TakeScreen(settings);
  TTBSettingsScope scope(&settings);
  TFloatingScene scene(200);
  bool narrow = false;
  run.Measure([&] { scene.Bar->View()->UpdatePositions(); },
              [&] {
                narrow = !narrow;
                scene.Bar->View()->SetWrapOffset(narrow ? 660 : 700);
              });
  run.Note("the same toolbar: one layout at 660 or 700 px");
}
KOV_BENCHMARK(FloatingLayout200);

}  // namespace
