// Speed of the tree window on a 1920 x 1080 client, 4-column string tree of
// 1,000, 1,000,000 and 10,000,000 rows: one screen painted into a memory DC
// at the top and at the end (position cache built), End with its repaint,
// one line down with its repaint, a header-click sort with its repaint, and
// the private bytes each row costs.
//   scripts/bench tree_window_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/KovBench.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Scatters a row index over 64 bits by a wrapping multiply and a shift. It is a pure function, so
// rows need no stored value. Key(0) is 0.
uint64_t Key(uint32_t index) {
  uint64_t x = index * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  return x;
}

// The cast is needed because the call is declared for the shorter struct; the size passed tells it
// to fill PrivateUsage too. On failure the zeroed struct gives 0.
size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX c{};
  c.cb = sizeof(c);
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof(c));
  return c.PrivateUsage;
}

// A form with the tree filling a 1920 x 1080 client, texts made from the index.
struct TScene {
  // The tree is created with the form as owner and parent, and nothing here deletes it.
  std::unique_ptr<TForm> Form;
  TLazyStringTree* Tree = nullptr;
  double BytesPerNode = 0, SlabBytesPerNode = 0;
  explicit TScene(uint32_t rows) {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, kWidth + 40, kHeight + 80);
    Tree = new TLazyStringTree(Form.get());
    Tree->SetParent(Form.get());
    // The extras make room for the frame, the vertical bar and the 20-pixel header. The columns
    // add up to 1600 pixels, so they fit without scrolling sideways.
    Tree->SetBounds(0, 0, kWidth + 4 + GetSystemMetrics(SM_CXVSCROLL), kHeight + 4 + 20);
    for (int w : {200, 300, 900, 200}) Tree->Header().Columns().Add().SetWidth(w);
    Tree->Header().Columns()[3].SetAlignment(taRightJustify);
    Tree->Header().SetHeight(20);
    Tree->Header().SetOptions(Tree->Header().Options() + hoVisible);
    Tree->TreeOptions().SetSelectionOptions(Tree->TreeOptions().SelectionOptions() + toFullRowSelect);
    // Index is the node's position among its siblings, so a text belongs to the position and does
    // not travel with a node when a sort moves it.
    Tree->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
      switch (c) {
        case 0: s = std::to_wstring(n->Index); break;
        case 1: s = std::to_wstring(Key(n->Index) & 0xFFFFFFFF); break;
        case 2: s = L"Excerpt of row " + std::to_wstring(n->Index); break;
        default: s = std::to_wstring(Key(n->Index) % 100000000); break;
      }
    };
    // Compares the number shown in column 3, whichever column is asked for; equal numbers give 0.
    Tree->Tree().OnCompareNodes = [](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
      const uint64_t x = Key(a->Index) % 100000000, y = Key(b->Index) % 100000000;
      r = x < y ? -1 : x > y;
    };
    Form->Show();
    guitest::Settle();
    // Read after the form is shown and settled, so the window's own cost stays out of the bytes
    // per row.
    const size_t before = PrivateBytes();
    Tree->SetRootNodeCount(rows);
    // Every row made, as a list filled by the program is.
    Tree->Tree().ValidateNode(Tree->Tree().RootNode(), true);
    BytesPerNode = static_cast<double>(PrivateBytes() - before) / rows;
    SlabBytesPerNode = static_cast<double>(Tree->Tree().NodeSlab().BytesAllocated()) / rows;
    // Let the worker build the position cache.
    guitest::WaitFor([&] { return Tree->Tree().HasState(tsUseCache); }, 30000);
  }
};

// Made on the first call and shared by every scene, so later paints allocate no bitmap.
TBitmap& Target() {
  static TBitmap b(kWidth, kHeight, pf32bit);
  return b;
}

// Calls the painter directly, with no window message or screen involved.
void Paint(TScene& s) {
  RECT r{0, 0, s.Tree->ClientWidth(), s.Tree->ClientHeight()};
  s.Tree->PaintTree(Target().Canvas(), r, {0, 0},
                    {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poGridLines});
}

// Reports the client size really obtained, which can differ from the constants.
void Note(kovbench::TRun& run, TScene& s, uint32_t rows) {
  char b[200];
  snprintf(b, sizeof b, "%u rows, client %d x %d, %.1f private bytes per row (%.1f in node slots)", rows,
           s.Tree->ClientWidth(), s.Tree->ClientHeight(), s.BytesPerNode, s.SlabBytesPerNode);
  run.Note(b);
}

// Keeps one scene for consecutive benchmarks of the same row count, so each must set the scroll
// position it needs. A reference returned earlier dies when the count changes. Rows must not be 0,
// the value that means nothing is built yet.
TScene& Scene(uint32_t rows) {
  static std::unique_ptr<TScene> scene;
  static uint32_t made = 0;
  if (made != rows) {
    // Frees the old tree first; otherwise both would be in memory while the new one is built.
    scene.reset();
    scene = std::make_unique<TScene>(rows);
    made = rows;
  }
  return *scene;
}

template <uint32_t Rows>
void PaintTop(kovbench::TRun& run) {
  TScene& s = Scene(Rows);
  s.Tree->SetOffsetY(0);
  run.Measure([&] { Paint(s); });
  Note(run, s, Rows);
}

template <uint32_t Rows>
void PaintEnd(kovbench::TRun& run) {
  TScene& s = Scene(Rows);
  // Offsets go negative downwards and the last screen lies at client height minus RangeY. This
  // asks for more and relies on SetOffsetY to stop there.
  s.Tree->SetOffsetY(-s.Tree->RangeY());
  run.Measure([&] { Paint(s); });
  Note(run, s, Rows);
}

template <uint32_t Rows>
void EndWithRepaint(kovbench::TRun& run) {
  TScene& s = Scene(Rows);
  HWND w = s.Tree->Handle();
  run.Measure(
      [&] {
        guitest::SendKey(w, VK_END);
        // Paints at once instead of when the queue runs empty, so the repaint falls inside the
        // sample.
        UpdateWindow(w);
      },
      [&] {
        // Goes back to the top so that End has the whole way to travel. The offset is set after
        // the focus, as focusing may scroll.
        s.Tree->SetFocusedNode(s.Tree->Tree().GetFirst());
        s.Tree->SetOffsetY(0);
        UpdateWindow(w);
      });
  Note(run, s, Rows);
}

template <uint32_t Rows>
void LineDownWithRepaint(kovbench::TRun& run) {
  TScene& s = Scene(Rows);
  HWND w = s.Tree->Handle();
  // Starts halfway because the samples scroll on without returning. The pending repaint is flushed
  // before measuring.
  s.Tree->SetOffsetY(-s.Tree->RangeY() / 2);
  UpdateWindow(w);
  run.Measure([&] {
    SendMessageW(w, WM_VSCROLL, SB_LINEDOWN, 0);
    UpdateWindow(w);
  });
  Note(run, s, Rows);
}

template <uint32_t Rows>
void HeaderClickSortWithRepaint(kovbench::TRun& run) {
  TScene& s = Scene(Rows);
  HWND w = s.Tree->Handle();
  s.Tree->OnHeaderClick = [&](TLTHeader* h, const TLTHeaderHitInfo& hit) {
    h->SetSortColumn(hit.Column);
    // Flips on every click, so successive samples alternate between ascending and descending.
    h->SetSortDirection(h->SortDirection() == sdAscending ? sdDescending : sdAscending);
    s.Tree->SortTree(hit.Column, h->SortDirection());
  };
  run.Measure([&] {
    // x 1500 falls in column 3, which spans 1400 to 1600; y -10 is the middle of the header, which
    // lies above client y 0. The press is a non-client message and takes screen coordinates, the
    // release takes client ones. Both must hit the same column to count as its click.
    POINT p{1500, -10};
    ClientToScreen(w, &p);
    SendMessageW(w, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(p.x, p.y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(1500, -10));
    UpdateWindow(w);
  });
  Note(run, s, Rows);
}

// Plain functions give each template instance a name to register.
void PaintTop1k(kovbench::TRun& r) { PaintTop<1000>(r); }
void PaintEnd1k(kovbench::TRun& r) { PaintEnd<1000>(r); }
void End1k(kovbench::TRun& r) { EndWithRepaint<1000>(r); }
void LineDown1k(kovbench::TRun& r) { LineDownWithRepaint<1000>(r); }
void Sort1k(kovbench::TRun& r) { HeaderClickSortWithRepaint<1000>(r); }
void PaintTop1M(kovbench::TRun& r) { PaintTop<1000000>(r); }
void PaintEnd1M(kovbench::TRun& r) { PaintEnd<1000000>(r); }
void End1M(kovbench::TRun& r) { EndWithRepaint<1000000>(r); }
void LineDown1M(kovbench::TRun& r) { LineDownWithRepaint<1000000>(r); }
void Sort1M(kovbench::TRun& r) { HeaderClickSortWithRepaint<1000000>(r); }
void PaintTop10M(kovbench::TRun& r) { PaintTop<10000000>(r); }
void PaintEnd10M(kovbench::TRun& r) { PaintEnd<10000000>(r); }
void End10M(kovbench::TRun& r) { EndWithRepaint<10000000>(r); }
void LineDown10M(kovbench::TRun& r) { LineDownWithRepaint<10000000>(r); }
void Sort10M(kovbench::TRun& r) { HeaderClickSortWithRepaint<10000000>(r); }

}  // namespace

// Grouped by row count, so that running in this order builds each scene once.
KOV_BENCHMARK(PaintTop1k);
KOV_BENCHMARK(PaintEnd1k);
KOV_BENCHMARK(End1k);
KOV_BENCHMARK(LineDown1k);
KOV_BENCHMARK(Sort1k);
KOV_BENCHMARK(PaintTop1M);
KOV_BENCHMARK(PaintEnd1M);
KOV_BENCHMARK(End1M);
KOV_BENCHMARK(LineDown1M);
KOV_BENCHMARK(Sort1M);
KOV_BENCHMARK(PaintTop10M);
KOV_BENCHMARK(PaintEnd10M);
KOV_BENCHMARK(End10M);
KOV_BENCHMARK(LineDown10M);
KOV_BENCHMARK(Sort10M);
