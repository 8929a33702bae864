// Speed of the data inspector panel beside a hex edit control, with every
// built-in row (the three disassembly rows included) and the test plug-in
// rows: a caret key in the hex edit up to the finished grid repaint (the
// panel fed the way the document window feeds it, the refresh coalesced by
// the refresh limiter), beside the hex edit's own caret step; the fill and
// repaint of the grid alone; and how many grid refreshes a held arrow key
// causes per second.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/KovBench.h"
#include "gui/GuiTestUtil.h"
#include "InspectorPanelFeed.h"
#include "inspector/DataInspectorPluginLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

class TScene {
 public:
  explicit TScene(bool withPanel) {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 1200, 800);
    if (withPanel) frame_ = AddPanel(form_);
    edit_ = AddHexEdit(form_);
    auto* m = new TMemoryStream();
    std::vector<uint8_t> bytes(1 << 20);
    uint32_t x = 12345;
    for (auto& b : bytes) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24);
    }
    m->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    edit_->SetDataStream(m, eaRead | eaWrite | eaResize);
    if (frame_) {
      document_ = std::make_unique<THexEditInspectedDocument>(edit_);
      FeedPanelFromHexEdit(edit_, frame_);
      TWindowsPluginLoader loader(ProgramFolder() + L"TestPlugins");
      TPluginManager plugins(loader, [](const Exception&) {});
      frame_->SetDocument(document_.get());
      frame_->SetConverters(CreateDefaultConverters(&plugins, nullptr));
      // The panel's own change handler with a count of the refreshes.
      TXmPropertyGrid* grid = frame_->DataInspectorGrid;
      frame_->Inspector()->OnChange = [this, grid](TObject*) {
        frame_->RefreshLimiter->ScheduleRefresh(&refreshes_, [this, grid] {
          ++refreshes_;
          grid->RefreshData();
        });
      };
    }
    form_->Show();
    edit_->SetFocus();
    if (frame_) frame_->DataInspectorGrid->SetActiveRow(7);
    edit_->SetFocus();
    guitest::Settle();
  }
  ~TScene() {
    delete form_;
  }
  TXmHexEdit* Edit() { return edit_; }
  TDataInspectorFrame* Frame() { return frame_; }
  int Rows() { return frame_ ? frame_->Inspector()->GetDataTypeConverterCount() : 0; }
  int Refreshes() const { return refreshes_; }

  // One arrow key into the hex edit, its repaint, and (with the panel) the
  // grid refresh it causes once the queue is idle, repainted.
  void Step() {
    HWND h = edit_->Handle();
    const int before = refreshes_;
    SendMessageW(h, WM_KEYDOWN, VK_RIGHT, 0x014D0001);
    SendMessageW(h, WM_KEYUP, VK_RIGHT, 0xC14D0001);
    UpdateWindow(h);
    if (!frame_) return;
    guitest::PumpMessagesUntil([&] { return refreshes_ > before; }, 2000);
    UpdateWindow(frame_->DataInspectorGrid->Handle());
  }
  void CaretHome() { edit_->SetSelStart(0); guitest::Settle(); }


 private:
  TForm* form_ = nullptr;
  TDataInspectorFrame* frame_ = nullptr;
  TXmHexEdit* edit_ = nullptr;
  std::unique_ptr<THexEditInspectedDocument> document_;
  int refreshes_ = 0;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string Milliseconds(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f ms", seconds * 1000);
  return buf;
}

// The caret walks 1,000 bytes to the right; each step is timed up to the
// grid's repaint. The percentile line covers all 1,000 moves.
void CaretStep(kovbench::TRun& run, bool panel) {
  TScene scene(panel);
  std::vector<double> times;
  for (int i = 0; i < 1000; ++i) {
    auto t0 = Clock::now();
    scene.Step();
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  scene.CaretHome();
  run.Measure([&] { scene.Step(); });
  run.Note("1,000 moves: median " + Milliseconds(Percentile(times, 0.5)) + ", 99th percentile " +
           Milliseconds(Percentile(times, 0.99)));
  if (panel) run.Note(std::to_string(scene.Rows()) + " rows, the active one Int32");
}

void CaretStepToGridRepaint(kovbench::TRun& run) { CaretStep(run, true); }
KOV_BENCHMARK(CaretStepToGridRepaint);

void HexEditCaretStepAlone(kovbench::TRun& run) { CaretStep(run, false); }
KOV_BENCHMARK(HexEditCaretStepAlone);

// A new byte window (every row to convert again) and the whole grid
// repainted into a memory DC, without the limiter's wait.
void GridFillAndRepaint(kovbench::TRun& run) {
  TScene scene(true);
  TDataInspectorFrame* frame = scene.Frame();
  TXmPropertyGrid* grid = frame->DataInspectorGrid;
  RECT r{};
  GetClientRect(grid->Handle(), &r);
  TBitmap bmp(r.right, r.bottom);
  int64_t caret = 0;
  run.Measure([&] {
    scene.Edit()->SetSelStart(++caret);
    grid->RefreshData();
    SendMessageW(grid->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), PRF_CLIENT);
  });
  run.Note(std::to_string(scene.Rows()) + " rows, " + std::to_string(grid->VisibleRowCount()) + " painted");
}
KOV_BENCHMARK(GridFillAndRepaint);

// An arrow key held at a repeat rate of 30 per second for two seconds: key
// messages posted on a timer, the queue served in between. Refreshes per
// second of the grid, and key presses per refresh.
void HeldArrowKey(kovbench::TRun& run) {
  TScene scene(true);
  HWND h = scene.Edit()->Handle();
  int keys = 0;
  const int before = scene.Refreshes();
  auto start = Clock::now();
  auto next = start;
  while (Clock::now() - start < std::chrono::seconds(2)) {
    if (Clock::now() >= next) {
      PostMessageW(h, WM_KEYDOWN, VK_RIGHT, 0x414D0001);
      ++keys;
      next += std::chrono::milliseconds(33);
    }
    guitest::PumpMessagesUntil([&] { return Clock::now() >= next; }, 40);
  }
  guitest::Settle();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int refreshes = scene.Refreshes() - before;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d key repeats in %.2f s gave %d grid refreshes: %.1f refreshes per second", keys,
                seconds, refreshes, refreshes / seconds);
  run.Note(buf);
}
KOV_BENCHMARK(HeldArrowKey);

}  // namespace
