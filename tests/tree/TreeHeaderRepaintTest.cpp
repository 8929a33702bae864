// What a header change repaints, read from the region the window is told to
// paint in its frame (WM_NCPAINT), and the fixed-area rescale of a tree
// being torn down.
#include <cstdlib>
#include <functional>
#include <ostream>

#include "TreeOwnerEventsFixture.h"
#include "gui/Forms.h"

using namespace guitest;

// RECT is global: so are its comparison and printing, for the checks.
static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

// The frame's update regions, gathered from the tree's window procedure.
WNDPROC g_treeProc = nullptr;
HRGN g_painted = nullptr;

LRESULT CALLBACK RecordNcPaint(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCPAINT && g_painted) {
    if (wp == 1) {
      RECT r;
      GetWindowRect(w, &r);
      HRGN all = CreateRectRgnIndirect(&r);
      CombineRgn(g_painted, g_painted, all, RGN_OR);
      DeleteObject(all);
    } else {
      CombineRgn(g_painted, g_painted, reinterpret_cast<HRGN>(wp), RGN_OR);
    }
  }
  return CallWindowProcW(g_treeProc, w, msg, wp, lp);
}

class TreeHeaderRepaint : public TreeOwnerEventsFixture {
 public:
  void SetUp() override {
    Build(3, 100, {}, 5);
    g_painted = CreateRectRgn(0, 0, 0, 0);
    Hook();
  }
  // Again after anything that makes the window anew.
  void Hook() {
    if (GetWindowLongPtrW(W(), GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&RecordNcPaint)) return;
    g_treeProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(W(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordNcPaint)));
  }
  void TearDown() override {
    if (GetWindowLongPtrW(W(), GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&RecordNcPaint))
      SetWindowLongPtrW(W(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProc));
    DeleteObject(g_painted);
    g_painted = nullptr;
    TreeOwnerEventsFixture::TearDown();
  }
  // The header's band on the screen: the 24 rows above the client area,
  // across the window within its edge (as wide on both sides; the trees
  // here show no vertical scroll bar).
  RECT HeaderBand() {
    RECT w;
    GetWindowRect(W(), &w);
    POINT origin{0, 0};
    ClientToScreen(W(), &origin);
    const LONG edge = origin.x - w.left;
    return {w.left + edge, origin.y - 24, w.right - edge, origin.y};
  }
  // The part of the header `change` makes the window repaint (screen
  // coordinates): earlier paints are done first, then the change, then the
  // window paints what it was told to.
  RECT Repainted(const std::function<void()>& change) {
    RedrawWindow(W(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle();
    SetRectRgn(g_painted, 0, 0, 0, 0);
    change();
    RedrawWindow(W(), nullptr, nullptr, RDW_UPDATENOW);
    Settle();
    RECT w;
    GetWindowRect(W(), &w);
    const RECT header = HeaderBand();
    const RECT band{w.left, header.top, w.right, header.bottom};
    HRGN inBand = CreateRectRgnIndirect(&band);
    CombineRgn(inBand, inBand, g_painted, RGN_AND);
    RECT box{};
    GetRgnBox(inBand, &box);
    DeleteObject(inBand);
    return box;
  }
  // Screen x of a client x.
  LONG ScreenX(LONG x) {
    POINT p{x, 0};
    ClientToScreen(W(), &p);
    return p.x;
  }
};

}  // namespace

TEST_F(TreeHeaderRepaint, AColumnRepaintsItsCellAndAResizeWhatItMoves) {
  // The whole header, for its ends.
  const RECT header = Repainted([&] { tree_->Header().Invalidate(nullptr); });
  EXPECT_EQ(header, HeaderBand());
  // Left to right the columns stand at 0, 100 and 200 in client coordinates.
  const LONG left1 = ScreenX(100), right1 = ScreenX(200);
  struct Case {
    const char* name;
    TLTHeaderOptions options;
    std::function<void()> change;
    RECT expected;
  };
  const Case cases[] = {
      {"a caption repaints the cell", {}, [&] { Columns()[1].SetText(L"New"); },
       {left1, header.top, right1, header.bottom}},
      {"a resize repaints from the column to the header's right end", {}, [&] { Columns()[1].SetWidth(130); },
       {left1, header.top, header.right, header.bottom}},
      {"a resize with full repaints the whole header", {hoFullRepaintOnResize}, [&] { Columns()[1].SetWidth(130); },
       header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Columns()[1].SetWidth(100);
    tree_->Header().SetOptions((tree_->Header().Options() - hoFullRepaintOnResize) + c.options);
    EXPECT_EQ(Repainted(c.change), c.expected);
  }
}

TEST_F(TreeHeaderRepaint, RightToLeftAResizeRepaintsFromTheColumnToTheHeadersLeftEnd) {
  tree_->SetBiDiMode(bdRightToLeft);
  Settle();
  Hook();
  const RECT header = Repainted([&] { tree_->Header().Invalidate(nullptr); });
  EXPECT_EQ(header, HeaderBand());
  // A cell alone first: one column wide, inside the header.
  const RECT cell = Repainted([&] { Columns()[1].SetText(L"New"); });
  EXPECT_EQ(cell.right - cell.left, 100);
  EXPECT_TRUE(cell.left > header.left && cell.right <= header.right);
  Columns()[1].SetWidth(130);
  Settle();
  const int64_t right = Columns()[1].Left() + Columns()[1].Width();
  const RECT resized = Repainted([&] { Columns()[1].SetWidth(140); });
  EXPECT_EQ(resized, (RECT{header.left, header.top, ScreenX(static_cast<LONG>(right)), header.bottom}));
}

TEST_F(TreeHeaderRepaint, ATreeBeingDestroyedKeepsItsFixedWidths) {
  // Two fixed columns of 100 px; a limit of 25 % of the client would shrink
  // them, but not on a tree that is going away.
  Columns()[0].SetOptions(Columns()[0].Options() + coFixed);
  Columns()[1].SetOptions(Columns()[1].Options() + coFixed);
  Columns()[0].SetMinWidth(10);
  Columns()[1].SetMinWidth(10);
  tree_->Destroying();
  tree_->Header().FixedAreaConstraints().SetMaxWidthPercent(25);
  SetWindowPos(form_->Handle(), nullptr, 0, 0, 400, 280, SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  EXPECT_EQ(Columns()[0].Width(), 100);
  EXPECT_EQ(Columns()[1].Width(), 100);
}

TEST_F(TreeHeaderRepaint, ALiveTreeShrinksItsFixedColumnsToTheLimit) {
  // The same limit on a live tree: the fixed block becomes a quarter of the
  // client width, shared equally.
  Columns()[0].SetOptions(Columns()[0].Options() + coFixed);
  Columns()[1].SetOptions(Columns()[1].Options() + coFixed);
  Columns()[0].SetMinWidth(10);
  Columns()[1].SetMinWidth(10);
  RECT client;
  GetClientRect(W(), &client);
  tree_->Header().FixedAreaConstraints().SetMaxWidthPercent(25);
  const int total = client.right * 25 / 100;
  EXPECT_EQ(Columns()[0].Width() + Columns()[1].Width(), total);
  EXPECT_LE(std::abs(Columns()[0].Width() - Columns()[1].Width()), 1);
}

// A new height is on the screen before the next message is taken: the rows
// painted below the header, the header in its new band, nothing left over.
TEST_F(TreeHeaderRepaint, ANewHeightIsPaintedBeforeTheNextMessage) {
  RedrawWindow(W(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Settle();
  SetRectRgn(g_painted, 0, 0, 0, 0);
  std::vector<int> paintedWith;  // the header's height at each paint of the rows
  tree_->OnAfterPaint = [&](TBaseLazyTree* t, TCanvas*) { paintedWith.push_back(t->Header().Height()); };
  tree_->Header().SetHeight(40);
  const bool pending = GetUpdateRect(W(), nullptr, FALSE) != 0;
  tree_->OnAfterPaint = nullptr;
  EXPECT_FALSE(pending);
  EXPECT_EQ(paintedWith, std::vector<int>{40});
  RECT band = HeaderBand();
  band.top = band.bottom - 40;
  HRGN missing = CreateRectRgnIndirect(&band);
  EXPECT_EQ(CombineRgn(missing, missing, g_painted, RGN_DIFF), NULLREGION);
  DeleteObject(missing);
}

TEST_F(TreeHeaderRepaint, ANewStyleOrBackgroundRepaintsTheWholeHeader) {
  const RECT header = HeaderBand();
  EXPECT_EQ(Repainted([&] { tree_->Header().SetStyle(hsFlatButtons); }), header);
  EXPECT_EQ(Repainted([&] { tree_->Header().SetBackground(clRed); }), header);
  // The same values again: nothing.
  EXPECT_EQ(Repainted([&] {
              tree_->Header().SetStyle(hsFlatButtons);
              tree_->Header().SetBackground(clRed);
            }),
            (RECT{}));
}

// Under hoAutoResize a size change refits the auto-size column and also
// holds the fixed columns to their limit of the new client width.
TEST_F(TreeHeaderRepaint, AutoResizedHeadersKeepTheFixedAreaLimitWhenTheTreeIsResized) {
  Columns()[0].SetOptions(Columns()[0].Options() + coFixed);
  Columns()[1].SetOptions(Columns()[1].Options() + coFixed);
  Columns()[0].SetMinWidth(10);
  Columns()[1].SetMinWidth(10);
  tree_->Header().SetAutoSizeIndex(2);
  tree_->Header().SetOptions(tree_->Header().Options() + hoAutoResize);
  tree_->Header().FixedAreaConstraints().SetMaxWidthPercent(50);
  Settle();
  ASSERT_EQ(Columns()[0].Width() + Columns()[1].Width(), 200);  // within half of the client
  SetWindowPos(form_->Handle(), nullptr, 0, 0, 300, 280, SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  RECT client;
  GetClientRect(W(), &client);
  ASSERT_LT(client.right, 400);
  EXPECT_EQ(Columns()[0].Width() + Columns()[1].Width(), client.right * 50 / 100);
  // The auto-size column takes the rest.
  EXPECT_EQ(Columns()[0].Width() + Columns()[1].Width() + Columns()[2].Width(), client.right);
}
