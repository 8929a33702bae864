// Speed of the hex edit control's painting, measured through its public
// interface on a 1920 x 1080 control of 16 bytes per row: a full repaint into
// a memory DC and on screen, and one caret step to the right (plain and with
// Shift) with the repaint it causes, over a 100 GiB synthetic source edited
// in 10,000 places (overwrites and inserts through the control's edit
// stream), 250 of them in the rows on view.
//   scripts/bench hexedit_paint_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/KovBench.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "hexedit/XmHexEdit.h"
#include "rtl/Classes.h"

namespace {

constexpr int64_t kSourceSize = int64_t{100} << 30;
constexpr int kControlWidth = 1920, kControlHeight = 1080, kBytesPerRow = 16;
constexpr int kEdits = 10000, kEditsInView = 250;

// 100 GiB whose bytes are a function of their position: nothing is stored,
// reads cost what a cached disk would. Edits never reach it (nothing saves).
class TSyntheticSource : public TStream {
 public:
  static uint8_t ByteAt(int64_t position) {
    uint64_t x = static_cast<uint64_t>(position) * 0x9E3779B97F4A7C15u;
    x ^= x >> 29;
    // Runs of text among binary, as in real files.
    return (position >> 6) % 3 == 0 ? static_cast<uint8_t>(0x20 + (x >> 58)) : static_cast<uint8_t>(x >> 56);
  }
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n = std::clamp<int64_t>(std::min<int64_t>(count, kSourceSize - position_), 0, count);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i) out[i] = ByteAt(position_ + i);
    position_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { throw Exception(L"The synthetic source is read-only."); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t from = origin == soBeginning ? 0 : origin == soCurrent ? position_ : kSourceSize;
    position_ = from + offset;
    return position_;
  }
  int64_t GetSize() override { return kSourceSize; }
  void SetSize(int64_t) override { throw Exception(L"The synthetic source has a fixed size."); }

 private:
  int64_t position_ = 0;
};

// A fixed-seed generator, so every run edits the same places.
struct TRandom {
  uint64_t State = 0x2545F4914F6CDD1Du;
  uint64_t Next() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
};

void Pump() { guitest::Settle(); }

// A borderless form holding the control at 1920 x 1080 (a captioned window
// would be clamped to the screen), shown and focused, its view in the middle
// of the data.
class TScene {
 public:
  explicit TScene(bool edited) {
    guitest::SetModifiers(0);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBorderStyle(bsNone);
    form_->SetBounds(0, 0, kControlWidth, kControlHeight);
    edit_ = new TXmHexEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(0, 0, kControlWidth, kControlHeight);
    edit_->SetDataStream(new TSyntheticSource, eaRead | eaWrite | eaResize);
    edit_->SetBytesPerRow(kBytesPerRow);
    form_->Show();
    edit_->SetFocus();
    Pump();
    if (edited) MakeEdits();
    GoToMiddle();
    Pump();
  }
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;

  TXmHexEdit* Edit() const { return edit_; }
  HWND Handle() const { return edit_->Handle(); }
  int64_t ViewOffset() const { return viewOffset_; }

  // Puts the caret on the first byte of the view, outside any timing.
  void CaretToViewStart() {
    edit_->SetSelStart(viewOffset_);
    if (edit_->TopRow() != viewRow_) edit_->SetTopRow(viewRow_);
    UpdateWindow(Handle());
  }

  void Describe(kovbench::TRun& run) const {
    RECT cr;
    GetClientRect(edit_->Handle(), &cr);
    const TXmHexEditLayout& l = edit_->Layout();
    char line[256];
    snprintf(line, sizeof line, "control %dx%d, client %ldx%ld, %d bytes per row, %d rows of %d px visible",
             edit_->Width(), edit_->Height(), cr.right, cr.bottom, l.BytesPerRow, l.VisibleRows, l.LineHeight);
    run.Note(line);
    // Pieces the painted rows cross: what the modified-byte colouring walks.
    int inView = 0;
    TEditStream* s = edit_->DataStream();
    const int64_t saved = s->GetPosition();
    s->SetPosition(viewOffset_);
    s->EnumPieces(static_cast<int64_t>(l.VisibleRows) * l.BytesPerRow, false, [&](int64_t, int64_t, bool, int64_t) {
      ++inView;
      return true;
    });
    s->SetPosition(saved);
    snprintf(line, sizeof line, "data %lld bytes, %zu pieces in the edit tree (%d edits, %d of them in the view's rows), "
             "%d pieces on view", static_cast<long long>(edit_->DataSize()), s->Tree().PieceCount(), edits_, nearEdits_,
             inView);
    run.Note(line);
    if (edit_->Width() != kControlWidth || edit_->Height() != kControlHeight)
      run.Note("warning: the control could not be given its full size");
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (screenW < kControlWidth || screenH < kControlHeight) {
      snprintf(line, sizeof line, "warning: the screen (%dx%d) is smaller than the control: on-screen repaints are clipped",
               screenW, screenH);
      run.Note(line);
    }
  }

 private:
  // Overwrites and inserts of one to four bytes, alternating: most spread over
  // the whole source, the rest in the rows the view will show (after the far
  // ones, whose inserts would otherwise push them out of view).
  void MakeEdits() {
    TEditStream* s = edit_->DataStream();
    TRandom random;
    uint8_t bytes[4];
    auto edit = [&](int64_t position, int i) {
      const int count = 1 + static_cast<int>(random.Next() % 4);
      for (int k = 0; k < count; ++k) bytes[k] = static_cast<uint8_t>(random.Next());
      s->SetPosition(position);
      if (i % 2)
        s->InsertBuffer(bytes, count);
      else
        s->WriteBuffer(bytes, count);
      ++edits_;
    };
    struct TUpdate {
      TXmHexEdit* Edit;
      explicit TUpdate(TXmHexEdit* e) : Edit(e) { Edit->BeginUpdate(); }
      ~TUpdate() { Edit->EndUpdate(); }
    } update(edit_);
    const int spread = kEdits - kEditsInView;
    for (int i = 0; i < spread; ++i) edit(static_cast<int64_t>(random.Next() % static_cast<uint64_t>(s->GetSize())), i);
    // The view's rows: as many as fit, at the middle of the data.
    const int rows = std::max(edit_->Layout().VisibleRows, 1);
    middle_ = MiddleOffset();
    const int64_t start = middle_, span = static_cast<int64_t>(rows) * kBytesPerRow;
    for (int i = 0; i < kEdits - spread; ++i) {
      edit(start + static_cast<int64_t>(random.Next() % static_cast<uint64_t>(span)), i);
      ++nearEdits_;
    }
  }
  int64_t MiddleOffset() const { return middle_ >= 0 ? middle_ : edit_->DataSize() / 2 / kBytesPerRow * kBytesPerRow; }
  void GoToMiddle() {
    viewOffset_ = MiddleOffset();
    edit_->SetSelStart(viewOffset_);
    viewRow_ = edit_->Sections().OffsetToRow(viewOffset_);
    edit_->SetTopRow(viewRow_);
    viewRow_ = edit_->TopRow();
    viewOffset_ = edit_->Sections().RowToOffset(viewRow_);
    edit_->SetSelStart(viewOffset_);
  }

  std::unique_ptr<TForm> form_;
  TXmHexEdit* edit_ = nullptr;
  int64_t viewOffset_ = 0, viewRow_ = 0, middle_ = -1;
  int edits_ = 0, nearEdits_ = 0;
};

// A 32-bit DIB section of the control's client size.
class TMemoryDC {
 public:
  explicit TMemoryDC(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), std::max<LONG>(r.right, 1), -std::max<LONG>(r.bottom, 1), 1, 32, BI_RGB,
                    0, 0, 0, 0, 0};
    width_ = bi.bmiHeader.biWidth;
    height_ = -bi.bmiHeader.biHeight;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = dc_ ? CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0) : nullptr;
    if (!bitmap_) {
      if (dc_) DeleteDC(dc_);
      throw Exception(L"No memory DC for the paint.");
    }
    old_ = SelectObject(dc_, bitmap_);
  }
  ~TMemoryDC() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC Handle() const { return dc_; }
  // Share of the pixels that differ from the bottom-right one (the background).
  double Drawn() const {
    GdiFlush();
    const uint32_t back = bits_[static_cast<size_t>(width_) * height_ - 1] & 0xFFFFFF;
    size_t n = 0;
    for (size_t i = 0, count = static_cast<size_t>(width_) * height_; i < count; ++i)
      if ((bits_[i] & 0xFFFFFF) != back) ++n;
    return static_cast<double>(n) / (static_cast<double>(width_) * height_);
  }

 private:
  int width_ = 0, height_ = 0;
  uint32_t* bits_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Whole client invalidated, then painted into a memory DC of its size (the
// path of paints into a copy); the window stays valid, so no on-screen
// repaint is left pending between samples.
void PaintIntoMemoryDC(kovbench::TRun& run, bool edited) {
  TScene scene(edited);
  TMemoryDC memory(scene.Handle());
  TXmHexEdit* edit = scene.Edit();
  RECT wr;
  GetWindowRect(scene.Handle(), &wr);
  POINT origin{0, 0};
  ClientToScreen(scene.Handle(), &origin);
  run.Measure([&] {
    InvalidateRect(scene.Handle(), nullptr, FALSE);
    edit->PaintTo(memory.Handle(), wr.left - origin.x, wr.top - origin.y);
    ValidateRect(scene.Handle(), nullptr);
  });
  scene.Describe(run);
  // A paint that drew nothing would be fast and wrong.
  char line[96];
  snprintf(line, sizeof line, "%.1f%% of the client painted in other colours than the background", memory.Drawn() * 100);
  run.Note(line);
  if (memory.Drawn() < 0.01) run.Note("warning: the paint left the client (nearly) blank");
}

void FullPaintIntoMemoryDC(kovbench::TRun& run) { PaintIntoMemoryDC(run, true); }
KOV_BENCHMARK(FullPaintIntoMemoryDC);

// The same view with no edits: the difference is what the 10,000 pieces cost.
void FullPaintIntoMemoryDCUnedited(kovbench::TRun& run) { PaintIntoMemoryDC(run, false); }
KOV_BENCHMARK(FullPaintIntoMemoryDCUnedited);

// Whole client invalidated and repainted on screen (WM_PAINT through
// UpdateWindow), the way a user sees it.
void FullRepaintOnScreen(kovbench::TRun& run) {
  TScene scene(true);
  run.Measure([&] {
    InvalidateRect(scene.Handle(), nullptr, FALSE);
    UpdateWindow(scene.Handle());
  });
  scene.Describe(run);
}
KOV_BENCHMARK(FullRepaintOnScreen);

// One VK_RIGHT key (down and up, as the keyboard sends it) and the repaint it
// causes; with Shift held, each step grows the selection by a byte. The caret
// walks along the view's rows and is put back, untimed, before it would
// scroll the view.
void StepRight(kovbench::TRun& run, bool extend) {
  TScene scene(true);
  TXmHexEdit* edit = scene.Edit();
  const int64_t steps = static_cast<int64_t>(std::max(edit->Layout().VisibleRows - 2, 1)) * kBytesPerRow;
  HWND h = scene.Handle();
  auto restart = [&] {
    if (extend) {
      guitest::SetModifiers(0);
      SendMessageW(h, WM_KEYUP, VK_SHIFT, 0xC02A0001);
    }
    scene.CaretToViewStart();
    if (extend) {
      guitest::SetModifiers(ssShift);
      SendMessageW(h, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
      UpdateWindow(h);
    }
  };
  restart();
  int64_t lastCaret = -1;
  bool moved = true;
  run.Measure(
      [&] {
        SendMessageW(h, WM_KEYDOWN, VK_RIGHT, 0x014D0001);
        SendMessageW(h, WM_KEYUP, VK_RIGHT, 0xC14D0001);
        UpdateWindow(h);
      },
      [&] {
        const int64_t caret = edit->CaretOffset();
        if (caret == lastCaret) moved = false;
        lastCaret = caret;
        if (caret - scene.ViewOffset() >= steps) {
          restart();
          lastCaret = -1;
        }
      });
  const int64_t selected = edit->SelLength();
  guitest::SetModifiers(0);
  if (!moved) run.Note("warning: a key did not move the caret");
  if (extend && selected == 0) run.Note("warning: Shift+Right selected nothing");
  scene.Describe(run);
}

void CaretStepRight(kovbench::TRun& run) { StepRight(run, false); }
KOV_BENCHMARK(CaretStepRight);

void SelectionStepShiftRight(kovbench::TRun& run) { StepRight(run, true); }
KOV_BENCHMARK(SelectionStepShiftRight);

}  // namespace
