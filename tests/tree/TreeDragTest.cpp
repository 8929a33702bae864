// The drag image on the screen, a drag hovering over a tree (the picture
// coming along, scrolling near an edge, opening a collapsed node after the
// delay), a drop, the header's column picture, wheel panning, and the toggle
// animation ending in the layout the tree has without it.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "NumberTree.h"
#include "TreeMouseInput.h"
#include "TreeScreen.h"
#include "TreeTestSupport.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Numbered nodes shown as "node N", copied as tree data and text.
class DragTree : public NumberTree {
 public:
  explicit DragTree(TComponent* owner) : NumberTree(owner, L"node ") {
    ClipboardFormats().Assign({L"Virtual Tree Data", L"Unicode text"});
  }
};

// The middle of a window's client area, in its client coordinates.
POINT ClientCentre(HWND w) {
  RECT c;
  GetClientRect(w, &c);
  return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
}

// Pumps until the window's timer `id` has fired `n` times; true when it did.
bool TimerTicks(HWND w, UINT_PTR id, int n, unsigned ms = 3000) {
  int ticks = 0;
  return PumpUntil([&] { return ticks >= n; }, ms, [&](MSG& msg) {
    if (msg.message == WM_TIMER && msg.hwnd == w && msg.wParam == id) ++ticks;
    if (Application) Application->DispatchOne(msg);
    else DispatchToWindow(msg);
  });
}

COLORREF ScreenPixel(int x, int y) {
  RECT r{x, y, x + 1, y + 1};
  return PixelOf(GrabScreen(r).get(), 0, 0);
}

class TreeDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    form_ = new TForm(nullptr);
    form_->SetBounds(20, 20, 560, 320);
    a_ = new DragTree(form_);
    a_->SetParent(form_);
    a_->SetBounds(0, 0, 260, 280);
    b_ = new DragTree(form_);
    b_->SetParent(form_);
    b_->SetBounds(280, 0, 260, 280);
    a1_ = a_->Add(nullptr, 1);
    a_->Add(a1_, 2);
    a2_ = a_->Add(nullptr, 3);
    a_->Add(nullptr, 4);
    for (uint32_t i = 0; i < 60; ++i) {
      PLazyNode n = b_->Add(nullptr, 100 + i);
      if (i % 10 == 5) b_->Add(b_->Add(n, 1000 + i), 2000 + i);  // collapsed nodes with children
    }
    form_->Show();
    Settle();
  }
  void TearDown() override {
    delete form_;
    OleUninitialize();
  }
  // b emptied (its own colour only): the screen point of its client point
  // (40, 40), and the colour the screen shows there.
  POINT OverEmptyB(COLORREF& back) {
    b_->Clear();
    // The image reads its background from the screen: the emptied tree first.
    EXPECT_TRUE(WaitForScreenToShow(b_)) << "the screen never showed the emptied tree";
    const POINT at = ScreenOf(b_, 40, 40);
    back = ScreenPixel(at.x + 5, at.y + 5);
    return at;
  }
  // The middle of a row of a tree whose rows all have the default height.
  static int RowMiddle(DragTree* t, int row) {
    const int h = static_cast<int>(t->Core().DefaultNodeHeight());
    return row * h + h / 2;
  }
  void AcceptDrops(DragTree* t) {
    t->OnDragOver = [](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                       bool& accept) { accept = true; };
  }
  TForm* form_ = nullptr;
  DragTree *a_ = nullptr, *b_ = nullptr;
  PLazyNode a1_ = nullptr, a2_ = nullptr;
};

// A picture of one colour, optionally with a key-coloured left half.
std::unique_ptr<TBitmap> Picture(int w, int h, COLORREF color, COLORREF keyLeft = CLR_NONE) {
  auto b = std::make_unique<TBitmap>(w, h, pf32bit);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(b->ScanLine(y));
    for (int x = 0; x < w; ++x) {
      const COLORREF c = keyLeft != CLR_NONE && x < w / 2 ? keyLeft : color;
      row[x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  return b;
}

TEST_F(TreeDrag, TheImageBlendsOverTheScreenAndGivesItBackWhenItMovesAndEnds) {
  // Over the empty lower part of the right tree (its own colour).
  const POINT at = ScreenOf(b_, 60, 60);
  RECT area{at.x - 30, at.y - 30, at.x + 120, at.y + 100};
  b_->SetBounds(280, 0, 260, 280);
  b_->Clear();
  ASSERT_TRUE(WaitForScreenToShow(b_)) << "the screen never showed the emptied tree";
  auto before = GrabScreen(area);
  const COLORREF back = ScreenPixel(at.x + 20, at.y + 15);
  TLTDragImage image(b_);
  image.Transparency = 128;
  auto red = Picture(40, 30, RGB(255, 0, 0));
  image.PrepareDrag(red.get(), at, {at.x + 20, at.y + 15}, nullptr);
  EXPECT_EQ(image.States(), (TLTDragImageStates{disHidden, disInDrag, disPrepared}));
  EXPECT_FALSE(image.Visible());
  const RECT none = image.GetDragImageRect();
  EXPECT_TRUE(IsRectEmpty(&none));
  image.ShowDragImage();
  ASSERT_TRUE(image.Visible());
  const RECT shown = image.GetDragImageRect();
  EXPECT_EQ(shown.left, at.x);
  EXPECT_EQ(shown.bottom, at.y + 30);
  // Half red over the background: constant alpha alone (no fade, no key).
  const COLORREF mixed = ScreenPixel(at.x + 20, at.y + 15);
  EXPECT_NEAR(GetRValue(mixed), (255 + GetRValue(back)) / 2, 3);
  EXPECT_NEAR(GetGValue(mixed), GetGValue(back) / 2, 3);
  EXPECT_EQ(ScreenPixel(at.x + 2, at.y + 2), mixed);  // the same everywhere

  // A small move scrolls the saved background: the strips left behind come back.
  EXPECT_FALSE(image.DragTo({at.x + 20, at.y + 15}, false));  // no move, nothing drawn
  EXPECT_TRUE(image.DragTo({at.x + 27, at.y + 19}, false));
  EXPECT_EQ(image.GetDragImageRect().left, at.x + 7);
  EXPECT_EQ(image.GetDragImageRect().top, at.y + 4);
  EXPECT_EQ(ScreenPixel(at.x + 2, at.y + 2), back);             // left behind
  EXPECT_EQ(ScreenPixel(at.x + 20, at.y + 1), back);            // the top row left behind
  EXPECT_EQ(ScreenPixel(at.x + 45, at.y + 32), mixed);          // entered
  // A jump of more than the image's size restores and captures it whole.
  EXPECT_TRUE(image.DragTo({at.x + 90, at.y + 70}, false));
  EXPECT_EQ(ScreenPixel(at.x + 45, at.y + 32), back);
  EXPECT_EQ(ScreenPixel(at.x + 80, at.y + 65), mixed);
  // Moving back over where it was leaves no trace.
  EXPECT_TRUE(image.DragTo({at.x + 23, at.y + 13}, false));
  image.HideDragImage();
  EXPECT_FALSE(image.Visible());
  EXPECT_EQ(PixelsApart(before.get(), GrabScreen(area).get()), 0);
  // Hidden, it draws nothing but still follows the mouse, so it comes back under it.
  EXPECT_TRUE(image.DragTo({at.x + 33, at.y + 13}, false));
  EXPECT_EQ(PixelsApart(before.get(), GrabScreen(area).get()), 0);
  image.ShowDragImage();
  EXPECT_EQ(image.GetDragImageRect().left, at.x + 3 + 10);
  image.EndDrag();
  EXPECT_TRUE(image.States().Empty());
  EXPECT_EQ(PixelsApart(before.get(), GrabScreen(area).get()), 0);
}

TEST_F(TreeDrag, KeyColouredPixelsAreTransparentAndTheFadeLeavesTheEdgesFaint) {
  COLORREF back;
  const POINT at = OverEmptyB(back);
  TLTDragImage image(b_);
  image.Fade = true;
  image.Transparency = 255;
  image.ColorKey = clLime;
  auto picture = Picture(60, 40, RGB(0, 0, 255), RGB(0, 255, 0));
  image.PrepareDrag(picture.get(), at, at, nullptr);
  image.ShowDragImage();
  ASSERT_TRUE(image.Visible());
  EXPECT_EQ(ScreenPixel(at.x + 5, at.y + 20), back);  // key colour: nothing of the picture
  const COLORREF centre = ScreenPixel(at.x + 30, at.y + 20);
  const COLORREF edge = ScreenPixel(at.x + 59, at.y + 39);
  EXPECT_GT(GetBValue(centre), 240);                      // alpha 255 at the centre
  EXPECT_NEAR(GetBValue(edge), GetBValue(back), 40);      // faded out towards the corner
  image.EndDrag();
  EXPECT_EQ(ScreenPixel(at.x + 30, at.y + 20), back);
}

// A host that stands for a window and paints one colour, recording what it
// was asked to paint.
class TSolidHost : public TLTDragImageHost {
 public:
  TSolidHost(HWND window, COLORREF color) : window_(window), color_(color) {}
  HWND DragImageWindow() override { return window_; }
  void PaintUnderDragImage(TCanvas* target, RECT window, POINT targetPos) override {
    asked.push_back(window);
    at.push_back(targetPos);
    HBRUSH brush = CreateSolidBrush(color_);
    RECT r{targetPos.x, targetPos.y, targetPos.x + window.right - window.left,
           targetPos.y + window.bottom - window.top};
    FillRect(target->Handle(), &r, brush);
    DeleteObject(brush);
  }
  std::vector<RECT> asked;
  std::vector<POINT> at;

 private:
  HWND window_;
  COLORREF color_;
};

TEST_F(TreeDrag, ARecapturedBackgroundIsTheHostsPaintingOfTheRectangleUnderThePicture) {
  // A 60 x 40 picture at (40, 40) of b's client area.
  COLORREF back;
  const POINT at = OverEmptyB(back);
  TLTDragImage image(b_);
  auto picture = Picture(60, 40, RGB(0, 0, 255));
  image.PrepareDrag(picture.get(), at, at, nullptr);
  image.ShowDragImage();
  ASSERT_TRUE(image.Visible());

  // A host without a window gives nothing: the saved background stays.
  TLTDragImageHost windowless;
  image.RecaptureBackground(&windowless, {0, 0, 200, 200}, nullptr, false, true);
  EXPECT_TRUE(image.Visible());

  // The host is asked for the part of (20, 60)-(70, 100) under the picture,
  // placed at its spot in the saved background; the rest keeps the screen.
  TSolidHost green(b_->Handle(), RGB(0, 255, 0));
  image.RecaptureBackground(&green, {20, 60, 70, 100}, nullptr, false, true);
  ASSERT_EQ(green.asked.size(), 1u);
  EXPECT_EQ(green.asked[0].left, 40);
  EXPECT_EQ(green.asked[0].top, 60);
  EXPECT_EQ(green.asked[0].right, 70);
  EXPECT_EQ(green.asked[0].bottom, 80);
  EXPECT_EQ(green.at[0].x, 0);
  EXPECT_EQ(green.at[0].y, 20);
  image.HideDragImage();
  struct {
    int x, y;
    COLORREF expected;
  } const cases[] = {
      {41, 61, RGB(0, 255, 0)}, {69, 79, RGB(0, 255, 0)},  // the host's painting
      {71, 61, back},           {41, 59, back},            // beside and above it, under the picture
      {35, 70, back},           {69, 85, back},            // in the rectangle, outside the picture
  };
  for (const auto& c : cases) {
    const POINT p = ScreenOf(b_, c.x, c.y);
    EXPECT_EQ(ScreenPixel(p.x, p.y), c.expected) << c.x << ", " << c.y;
  }
  image.EndDrag();
}

TEST_F(TreeDrag, AColumnDragShowsTheButtonMovingAlongTheHeaderOnly) {
  TLTHeader& header = a_->Header();
  header.SetHeight(20);
  header.Columns().Add().SetWidth(100);
  header.Columns().Add().SetWidth(100);
  header.SetOptions(header.Options() + TLTHeaderOptions{hoVisible, hoDrag, hoRestrictDrag});
  for (int i = 0; i < 2; ++i) header.Columns()[i].SetOptions(header.Columns()[i].Options() + coDraggable);
  Settle();
  // Pressed a third into the first column, moved in steps of that third's
  // size, let go inside the second column.
  const TLazyTreeColumn& first0 = header.Columns()[0];
  const TLazyTreeColumn& second0 = header.Columns()[1];
  const int step = first0.Width() * 3 / 10;
  const int press = static_cast<int>(first0.Left()) + step;
  const int drop = static_cast<int>(second0.Left()) + second0.Width() * 4 / 5;
  const int hy = -header.Height() / 2;
  POINT s{press, hy};
  ClientToScreen(a_->Handle(), &s);
  SendMessageW(a_->Handle(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  SendMessageW(a_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press + step, hy));
  TLTDragImage* image = a_->HeaderDragImage();
  ASSERT_TRUE(image->Visible());
  EXPECT_EQ(image->MoveRestriction, dmrHorizontalOnly);
  const RECT first = image->GetDragImageRect();
  EXPECT_EQ(first.right - first.left, first0.Width());
  EXPECT_EQ(first.bottom - first.top, header.Height());
  RECT wr;
  GetWindowRect(a_->Handle(), &wr);
  EXPECT_GE(first.top, wr.top);  // over the header, in the non-client area
  SendMessageW(a_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press + 2 * step, hy + 2 * header.Height()));
  const RECT moved = image->GetDragImageRect();
  EXPECT_EQ(moved.left, first.left + step);
  EXPECT_EQ(moved.top, first.top);  // vertical motion ignored
  SendMessageW(a_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop, hy));
  SendMessageW(a_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(drop, hy));
  EXPECT_FALSE(image->Visible());
  EXPECT_TRUE(image->States().Empty());
  EXPECT_EQ(header.Columns().PositionToIndex(), (std::vector<TColumnIndex>{1, 0}));
}

// The drop target called directly: the tree's side of a drag over it.
TEST_F(TreeDrag, ADragFromTheOtherTreeBringsItsPictureAlong) {
  AcceptDrops(b_);
  a_->SetSelected(a1_, true);
  a_->SetSelected(a2_, true);
  IDataObject* data = a_->CreateDataObject(false);
  // Prepared without the data object: the tree draws the picture itself,
  // also where the system's drag helper would take it.
  a_->PrepareDragImage({30, 9}, nullptr);
  TLTDragImage* image = a_->DragImage();
  ASSERT_TRUE(image->States().Contains(disPrepared));
  // DragWidth x DragHeight around the hot spot, cut at the tree's origin.
  EXPECT_EQ(image->ImageSize().cx, 30 + 100);
  EXPECT_EQ(image->ImageSize().cy, 9 + 175);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data, MK_LBUTTON, ScreenL(b_, 40, 30), &effect), S_OK);
  EXPECT_TRUE(image->Visible());
  // The picture keeps its place against the mouse from where the drag began.
  const POINT spot = ScreenOf(a_, 30, 9);
  const POINT offset{image->GetDragImageRect().left - spot.x, image->GetDragImageRect().top - spot.y};
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 50, 40), &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  const POINT over = ScreenOf(b_, 50, 40);
  EXPECT_EQ(image->GetDragImageRect().left - over.x, offset.x);
  EXPECT_EQ(image->GetDragImageRect().top - over.y, offset.y);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 60, 45), &effect);
  EXPECT_EQ(image->GetDragImageRect().left - over.x, offset.x + 10);
  EXPECT_EQ(image->GetDragImageRect().top - over.y, offset.y + 5);
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  EXPECT_FALSE(image->Visible());
  image->EndDrag();
  data->Release();
}

TEST_F(TreeDrag, NearAnEdgeTheTreeScrollsOnlyAfterTheDelay) {
  AcceptDrops(b_);
  b_->SetAuto(toAutoScroll, true);
  b_->AutoScrollDelay = 60;
  a_->SetSelected(a1_, true);
  IDataObject* data = a_->CreateDataObject(false);
  const int h = b_->ClientHeight();
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data, MK_LBUTTON, ScreenL(b_, 40, h - 4), &effect), S_OK);
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 40, h - 4), &effect), S_OK);
  EXPECT_EQ(b_->OffsetY(), 0);  // just arrived at the edge
  EXPECT_EQ(effect & DROPEFFECT_SCROLL, 0u);
  const DWORD start = GetTickCount();
  WaitFor([&] { return GetTickCount() - start >= 70; });
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 40, h - 4), &effect), S_OK);
  EXPECT_EQ(b_->OffsetY(), -b_->ScrollBarOptions.VerticalIncrement);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY | DROPEFFECT_SCROLL));
  // Away from the edges nothing moves; at the top it scrolls back up.
  effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 40, h / 2), &effect);
  EXPECT_EQ(b_->OffsetY(), -b_->ScrollBarOptions.VerticalIncrement);
  effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 40, 3), &effect);
  EXPECT_EQ(b_->OffsetY(), 0);
  b_->DropTarget()->DragLeave();
  // Without toAutoScroll the edge does nothing, however long.
  b_->SetAuto(toAutoScroll, false);
  effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragEnter(data, MK_LBUTTON, ScreenL(b_, 40, h - 4), &effect);
  const DWORD again = GetTickCount();
  WaitFor([&] { return GetTickCount() - again >= 70; });
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 40, h - 4), &effect);
  EXPECT_EQ(b_->OffsetY(), 0);
  b_->DropTarget()->DragLeave();
  data->Release();
}

TEST_F(TreeDrag, ACollapsedNodeUnderTheDragOpensAfterTheDelayOnly) {
  AcceptDrops(b_);
  b_->SetAuto(toAutoDropExpand, true);
  b_->AutoExpandDelay = 80;
  a_->SetSelected(a1_, true);
  IDataObject* data = a_->CreateDataObject(false);
  PLazyNode n5 = b_->Tree().GetFirst();
  for (int i = 0; i < 5; ++i) n5 = n5->NextSibling;
  PLazyNode n6 = n5->NextSibling;
  ASSERT_TRUE(n5->ChildCount > 0 && !n5->States.Contains(vsExpanded));
  const int y5 = RowMiddle(b_, 5), y6 = RowMiddle(b_, 6);
  DWORD effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragEnter(data, MK_LBUTTON, ScreenL(b_, 30, y5), &effect);
  effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 30, y5), &effect);
  EXPECT_EQ(b_->Core().DropTargetNode(), n5);
  // Passing on before the delay: nothing opens.
  effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 30, y6), &effect);
  Settle();
  WaitFor([] { return false; }, 200);
  EXPECT_FALSE(n5->States.Contains(vsExpanded));
  // Staying: it opens after the delay, once.
  effect = DROPEFFECT_COPY;
  const DWORD start = GetTickCount();
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 30, y5), &effect);
  EXPECT_FALSE(n5->States.Contains(vsExpanded));
  ASSERT_TRUE(WaitFor([&] { return n5->States.Contains(vsExpanded); }, 2000));
  EXPECT_GE(GetTickCount() - start, 70u);
  b_->DropTarget()->DragLeave();
  // Leaving stops a pending expansion.
  effect = DROPEFFECT_COPY;
  b_->DropTarget()->DragEnter(data, MK_LBUTTON, ScreenL(b_, 30, y6), &effect);
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 30, y6), &effect);
  b_->DropTarget()->DragLeave();
  WaitFor([] { return false; }, 200);
  EXPECT_FALSE(n6->States.Contains(vsExpanded));
  data->Release();
}

// The real mouse: the system's drag loop runs while a timer moves the mouse.

// The steps of a drag, run from a timer while the drag loop owns the thread.
struct TDragScript {
  std::vector<std::function<bool()>> steps;  // each returns true when done
  size_t next = 0;
  DWORD started = GetTickCount();
  bool gaveUp = false;
};
TDragScript* script = nullptr;

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!script) return;
  if (GetTickCount() - script->started > 10000) {
    // Never leave the loop running: let go of the button.
    script->gaveUp = true;
    LeftButton(false);
    return;
  }
  while (script->next < script->steps.size() && script->steps[script->next]()) ++script->next;
}

// Presses on `press` (screen) of `source`, moves past the drag threshold and
// runs the script's steps from a timer while the system's drag loop runs;
// true when every step ran and the drag ended.
bool RunRealDrag(TDragScript& s, DragTree* source, POINT press) {
  MouseTo(press);
  LeftButton(true);
  // The tree took the press as the start of a drag, then the move past the
  // threshold started the drag loop: only then do the script's steps move on.
  if (!WaitFor([&] { return source->Core().TreeStates().Intersects({tsOLEDragPending, tsOLEDragging}); })) {
    LeftButton(false);
    return false;
  }
  s.steps.insert(s.steps.begin(), [source] { return source->Core().HasState(tsOLEDragging); });
  script = &s;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ScriptTick);
  MouseTo({press.x + 12, press.y + 6});
  // The drag loop runs inside the handling of this move.
  const bool ended =
      WaitFor([&] { return s.next == s.steps.size() && !source->Core().HasState(tsOLEDragging); }, 12000);
  KillTimer(nullptr, timer);
  script = nullptr;
  LeftButton(false);
  Settle();
  return ended;
}

// Presses on `node`'s text in `source`, drags it onto `target`'s rows and
// drops it there once `target` shows a drop target; true when the drag ended.
bool DragOntoRows(TDragScript& s, DragTree* source, PLazyNode node, DragTree* target) {
  s.steps = {
      [=] {
        MouseTo(ScreenOf(target, 60, 100));
        return true;
      },
      [=] { return target->Core().DropTargetNode() != nullptr; },
      [] {
        LeftButton(false);
        return true;
      },
  };
  const TTreeRect r = source->Core().GetDisplayRect(node, ColumnNone, true);
  return RunRealDrag(s, source,
                     ScreenOf(source, static_cast<int>(r.Left) + 4, static_cast<int>((r.Top + r.Bottom) / 2)));
}

TEST_F(TreeDrag, ARealMouseDragScrollsTheOtherTreeOpensANodeAndMovesTheNode) {
  AcceptDrops(b_);
  b_->SetAuto(toAutoScroll, true);
  b_->SetAuto(toAutoDropExpand, true);
  b_->AutoScrollDelay = 100;
  b_->AutoExpandDelay = 100;
  a_->SetAuto(toAutoDeleteMovedNodes, true);
  a_->OnDragAllowed = [](TBaseLazyTree*, PLazyNode, TColumnIndex, bool& allowed) { allowed = true; };
  TBaseLazyTree* droppedFrom = nullptr;
  b_->OnDragDrop = [&](TBaseLazyTree* sender, TBaseLazyTree* source, IDataObject* data,
                       const std::vector<CLIPFORMAT>&, TShiftState, POINT, DWORD& effect, TDropMode) {
    droppedFrom = source;
    sender->ProcessOLEData(nullptr, data, nullptr, amAddChildLast, false);
    effect = DROPEFFECT_MOVE;
  };
  PLazyNode n5 = b_->Tree().GetFirst();
  for (int i = 0; i < 5; ++i) n5 = n5->NextSibling;
  const int h = b_->ClientHeight();
  bool sawImage = false;
  int64_t scrolledTo = 0;
  const DWORD holdMs = GetEnvironmentVariableW(L"KOV_TREE_DRAG_SHOT_MS", nullptr, 0) ? 2500 : 0;
  DWORD holdStart = 0;
  TDragScript s;
  s.steps = {
      [&] {  // into the other tree, down to its lower edge: it scrolls after the delay
        MouseTo(ScreenOf(b_, 60, h - 4));
        return true;
      },
      [&] {
        sawImage = sawImage || a_->DragImage()->Visible();
        scrolledTo = b_->OffsetY();
        return b_->OffsetY() <= -2 * b_->ScrollBarOptions.VerticalIncrement;
      },
      [&] {  // a look at the scrolled tree under the picture, when asked for, away from the edge
        if (holdStart == 0) {
          holdStart = GetTickCount();
          if (holdMs > 0) MouseTo(ScreenOf(b_, 60, h / 2));
        }
        if (GetTickCount() - holdStart < holdMs / 2) return false;
        holdStart = 0;
        return true;
      },
      [&] {  // over the collapsed node (where it is now): it opens after the delay
        const TTreeRect r = b_->Core().GetDisplayRect(n5, ColumnNone, false);
        MouseTo(ScreenOf(b_, 30, static_cast<int>((r.Top + r.Bottom) / 2)));
        return true;
      },
      [&] {
        sawImage = sawImage || a_->DragImage()->Visible();
        return n5->States.Contains(vsExpanded);
      },
      [&] {  // a look at the picture over the other tree, when asked for
        if (holdStart == 0) holdStart = GetTickCount();
        return GetTickCount() - holdStart >= holdMs;
      },
      [&] {
        LeftButton(false);
        return true;
      },
  };
  // Rows down to 16, so that the picture around the pressed row is not cut at the top.
  for (uint32_t v = 5; v <= 16; ++v) a_->Add(nullptr, v);
  Settle();
  // Press on node 14 (row 12) of the left tree and move past the drag threshold.
  const bool ended = RunRealDrag(s, a_, ScreenOf(a_, 25, RowMiddle(a_, 12)));
  ASSERT_TRUE(ended) << "stopped at step " << s.next << (s.gaveUp ? " (gave up)" : "");
  EXPECT_TRUE(sawImage);
  EXPECT_LE(scrolledTo, -2 * b_->ScrollBarOptions.VerticalIncrement);
  EXPECT_TRUE(n5->States.Contains(vsExpanded));
  // Moved: the other tree has the node at its end, this one lost it.
  EXPECT_EQ(droppedFrom, a_);
  EXPECT_EQ(a_->Shape(), "1(2),3,4,5,6,7,8,9,10,11,12,13,15,16");
  EXPECT_EQ(b_->Shape().substr(b_->Shape().size() - 7), ",159,14");
  EXPECT_FALSE(a_->DragImage()->Visible());
  EXPECT_TRUE(a_->DragImage()->States().Empty());
}

// An optimized drop (a drag from a tree of this process) moves what the drag
// started with: the drag's own selection, fixed at its start, not the
// clipboard's cut set (empty here) and not the selection as it is at the drop.
TEST_F(TreeDrag, AnOptimizedDropMovesTheNodesTheDragStartedWith) {
  AcceptDrops(b_);
  a_->OnDragAllowed = [](TBaseLazyTree*, PLazyNode, TColumnIndex, bool& allowed) { allowed = true; };
  bool processed = false;
  TNodeArray carried;
  b_->OnDragDrop = [&](TBaseLazyTree* sender, TBaseLazyTree* source, IDataObject* data,
                       const std::vector<CLIPFORMAT>&, TShiftState, POINT, DWORD& effect, TDropMode) {
    carried = source->Core().DragSelection();
    source->Core().ClearSelection();  // what the drop does must not re-read the selection
    processed = sender->ProcessOLEData(source, data, nullptr, amAddChildLast, true);
    effect = DROPEFFECT_MOVE;
  };
  a_->SetSelected(a2_, true);  // node 3
  TDragScript s;
  const bool ended = DragOntoRows(s, a_, a2_, b_);
  ASSERT_TRUE(ended) << "stopped at step " << s.next << (s.gaveUp ? " (gave up)" : "");
  EXPECT_TRUE(processed);
  EXPECT_EQ(carried, TNodeArray{a2_});
  EXPECT_EQ(a_->Shape(), "1(2),4");
  EXPECT_EQ(b_->Shape().substr(b_->Shape().size() - 6), ",159,3");
  EXPECT_TRUE(a_->Core().DragSelection().empty());  // let go when the drag ended
}

// OnEndDrag raising does not cut the drag's end short: the application is
// told, the picture goes and a move still takes the nodes out of the source.
TEST_F(TreeDrag, AnExceptionInOnEndDragReachesTheApplicationAndTheMoveStillEnds) {
  AcceptDrops(b_);
  a_->SetAuto(toAutoDeleteMovedNodes, true);
  a_->OnDragAllowed = [](TBaseLazyTree*, PLazyNode, TColumnIndex, bool& allowed) { allowed = true; };
  b_->OnDragDrop = [&](TBaseLazyTree* sender, TBaseLazyTree*, IDataObject* data, const std::vector<CLIPFORMAT>&,
                       TShiftState, POINT, DWORD& effect, TDropMode) {
    sender->ProcessOLEData(nullptr, data, nullptr, amAddChildLast, false);
    effect = DROPEFFECT_MOVE;
  };
  int ends = 0;
  a_->OnEndDrag = [&](TBaseLazyTree*, TControl*, int, int) {
    ++ends;
    throw Exception(L"end failed");
  };
  std::vector<String> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message); };
  a_->SetSelected(a2_, true);  // node 3
  TDragScript s;
  const bool ended = DragOntoRows(s, a_, a2_, b_);
  Application->OnException = nullptr;
  ASSERT_TRUE(ended) << "stopped at step " << s.next << (s.gaveUp ? " (gave up)" : "");
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(reported, std::vector<String>{L"end failed"});
  EXPECT_EQ(a_->Shape(), "1(2),4");
  EXPECT_EQ(b_->Shape().substr(b_->Shape().size() - 6), ",159,3");
  EXPECT_FALSE(a_->DragImage()->Visible());
  EXPECT_TRUE(a_->DragImage()->States().Empty());
  EXPECT_FALSE(a_->Core().HasState(tsOLEDragging));
}

// A drag left pending by BeginDrag starts only once the mouse has moved as
// far as the threshold it was given.
TEST_F(TreeDrag, APendingDragWaitsForTheThresholdItWasGiven) {
  a_->SetSelected(a1_, true);
  int starts = 0;
  a_->OnStartDrag = [&](TBaseLazyTree*, TDragObject*&) { ++starts; };
  const TTreeRect r = a_->Core().GetDisplayRect(a1_, ColumnNone, true);
  const int x = static_cast<int>(r.Left) + 4, y = static_cast<int>((r.Top + r.Bottom) / 2);
  const HWND w = a_->Handle();
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  a_->BeginDrag(false, 40);
  EXPECT_TRUE(a_->Core().HasState(tsOLEDragPending));
  EXPECT_EQ(a_->DragThreshold(), 40);
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 30, y));
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(a_->Core().HasState(tsOLEDragPending));
  // Past it the drag runs (and ends at once: no button is really down).
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 41, y));
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(a_->Core().TreeStates().Intersects({tsOLEDragPending, tsOLEDragging}));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x + 41, y));
}

// Wheel panning: the middle button over a tree taller than its window.
TEST_F(TreeDrag, AMiddleDragPansTowardsTheMouseAndEndsAtRelease) {
  const HWND w = b_->Handle();
  const POINT origin = ClientCentre(w);
  SetCursorPos(ScreenOf(b_, origin.x, origin.y).x, ScreenOf(b_, origin.x, origin.y).y);
  SendMessageW(w, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(origin.x, origin.y));
  ASSERT_TRUE(b_->Core().HasState(tsWheelPanning));
  EXPECT_TRUE(b_->Core().HasState(tsWheelScrolling));
  const HWND panning = b_->PanningWindow();
  ASSERT_NE(panning, nullptr);
  EXPECT_TRUE(IsWindowVisible(panning));
  RECT pr;
  GetWindowRect(panning, &pr);
  const POINT centre = ScreenOf(b_, origin.x, origin.y);
  EXPECT_EQ((pr.left + pr.right) / 2, centre.x);
  EXPECT_EQ((pr.top + pr.bottom) / 2, centre.y);
  // Cut to the picture: the corners are outside the window's shape.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(panning, region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 16, 16));
  DeleteObject(region);
  EXPECT_EQ(GetCapture(), w);
  EXPECT_STREQ(b_->PanningCursorName(), L"LT_MOVENS");  // only vertical room
  // Below the origin past the dead zone: scrolling down, by the distance.
  const POINT below = ScreenOf(b_, origin.x, origin.y + 40);
  SetCursorPos(below.x, below.y);
  SendMessageW(w, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(origin.x, origin.y + 40));
  EXPECT_FALSE(b_->Core().HasState(tsWheelScrolling));  // a drag now, not a click
  EXPECT_STREQ(b_->PanningCursorName(), L"LT_MOVES");
  ASSERT_TRUE(WaitFor([&] { return b_->OffsetY() <= -64; }, 2000));
  // In the dead zone it stops.
  SetCursorPos(centre.x, centre.y + 5);
  SendMessageW(w, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(origin.x, origin.y + 5));
  // A tick reads the pointer in the dead zone; the ticks after it move nothing.
  ASSERT_TRUE(TimerTicks(w, TBaseLazyTree::AutoScrollTimer, 1));
  const int64_t stopped = b_->OffsetY();
  ASSERT_TRUE(TimerTicks(w, TBaseLazyTree::AutoScrollTimer, 3));
  EXPECT_EQ(b_->OffsetY(), stopped);
  EXPECT_STREQ(b_->PanningCursorName(), L"LT_MOVENS");
  SendMessageW(w, WM_MBUTTONUP, 0, MAKELPARAM(origin.x, origin.y + 5));
  EXPECT_FALSE(b_->Core().TreeStates().Intersects({tsWheelPanning, tsWheelScrolling}));
  EXPECT_EQ(b_->PanningWindow(), nullptr);
  EXPECT_FALSE(IsWindow(panning));
  EXPECT_NE(GetCapture(), w);
}

TEST_F(TreeDrag, AMiddleClickKeepsScrollingUntilTheNextClick) {
  const HWND w = b_->Handle();
  b_->SetOffsetXY(0, -200);
  const POINT origin = ClientCentre(w);
  const POINT centre = ScreenOf(b_, origin.x, origin.y);
  SetCursorPos(centre.x, centre.y);
  SendMessageW(w, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(origin.x, origin.y));
  SendMessageW(w, WM_MBUTTONUP, 0, MAKELPARAM(origin.x, origin.y));
  EXPECT_TRUE(b_->Core().HasState(tsWheelScrolling));
  EXPECT_FALSE(b_->Core().HasState(tsWheelPanning));
  ASSERT_NE(b_->PanningWindow(), nullptr);
  // Above the origin: the content follows upwards.
  SetCursorPos(centre.x, centre.y - 30);
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(origin.x, origin.y - 30));
  ASSERT_TRUE(WaitFor([&] { return b_->OffsetY() > -200; }, 2000));
  // The next click ends it and does nothing else.
  PLazyNode focused = b_->FocusedNode();
  const POINT elsewhere{origin.x / 2, origin.y / 2};
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(elsewhere.x, elsewhere.y));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(elsewhere.x, elsewhere.y));
  EXPECT_EQ(b_->PanningWindow(), nullptr);
  EXPECT_FALSE(b_->Core().TreeStates().Intersects({tsWheelPanning, tsWheelScrolling}));
  EXPECT_EQ(b_->FocusedNode(), focused);
  // A tree that fits its window does not pan.
  const POINT inA = ClientCentre(a_->Handle());
  SendMessageW(a_->Handle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(inA.x, inA.y));
  EXPECT_EQ(a_->PanningWindow(), nullptr);
  SendMessageW(a_->Handle(), WM_MBUTTONUP, 0, MAKELPARAM(inA.x, inA.y));
}

TEST_F(TreeDrag, ARowEdgeInAFixedColumnDragsTheRowHeight) {
  const HWND w = a_->Handle();
  TLazyTreeColumn& fixed = a_->Header().Columns().Add();
  fixed.SetWidth(120);
  a_->Header().Columns().Add().SetWidth(100);
  auto misc = a_->Core().MiscOptions();
  misc.Include(toNodeHeightResize);
  misc.Include(toNodeHeightDblClickResize);
  a_->Core().TreeOptions().SetMiscOptions(misc);
  Settle();
  PLazyNode second = a_->Core().GetFirst()->NextSibling;  // node 3 (node 1 is collapsed)
  // Rows of the default height from the top; x inside the fixed column.
  const int h = static_cast<int>(a_->Core().DefaultNodeHeight());
  const int x = static_cast<int>(fixed.Left()) + fixed.Width() / 4;
  const int edge = 2 * h - 1;  // the second row's lower edge
  // Not a fixed column: a plain click.
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, edge));
  EXPECT_FALSE(a_->Core().HasState(tsNodeHeightTrackPending));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, edge));
  fixed.SetOptions(fixed.Options() + coFixed);
  // The lower edge of the second row, dragged down: the row reaches the mouse.
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, edge));
  EXPECT_TRUE(a_->Core().HasState(tsNodeHeightTrackPending));
  EXPECT_EQ(GetCapture(), w);
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 2 * h + 24));
  EXPECT_TRUE(a_->Core().HasState(tsNodeHeightTracking));
  EXPECT_EQ(second->NodeHeight, static_cast<uint32_t>(h + 24));
  // Above the row's top it keeps one pixel.
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, h / 9));
  EXPECT_EQ(second->NodeHeight, 1u);
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 2 * h + 14));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, 2 * h + 14));
  EXPECT_FALSE(a_->Core().TreeStates().Intersects({tsNodeHeightTracking, tsNodeHeightTrackPending}));
  EXPECT_EQ(second->NodeHeight, static_cast<uint32_t>(h + 14));
  EXPECT_NE(GetCapture(), w);
  EXPECT_EQ(a_->RangeY(), h * 2 + (h + 14));  // the tree's height follows
  // The upper edge of the third row is the second row's too.
  const int third = h + (h + 14);
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, third));
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, third - 6));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, third - 6));
  EXPECT_EQ(second->NodeHeight, static_cast<uint32_t>(h + 8));
  // A double click on the edge gives the default height back.
  SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, h + (h + 8) - 1));
  EXPECT_EQ(second->NodeHeight, static_cast<uint32_t>(h));
}

// The toggle animation: two equal trees, one animating, must end alike.
class ToggleAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A pointer resting over one tree makes a hot row the other lacks.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    form_ = new TForm(nullptr);
    form_->SetBounds(20, 20, 560, 260);
    for (int i = 0; i < 2; ++i) {
      trees_[i] = new DragTree(form_);
      trees_[i]->SetParent(form_);
      trees_[i]->SetBounds(i * 270, 0, 260, 200);
      trees_[i]->SetAuto(toAutoScrollOnExpand, true);
      for (uint32_t n = 0; n < 30; ++n) {
        PLazyNode node = trees_[i]->Add(nullptr, n);
        const uint32_t children = n == 2 ? 3 : n == 6 ? 8 : n == 25 ? 4 : 0;
        for (uint32_t c = 0; c < children; ++c) trees_[i]->Add(node, 100 * n + c);
      }
    }
    trees_[0]->Tree().SetAnimationDuration(40);
    auto a = trees_[0]->Tree().AnimationOptions();
    a.Include(toAdvancedAnimatedToggle);
    trees_[0]->Tree().TreeOptions().SetAnimationOptions(a);
    trees_[1]->Tree().SetAnimationDuration(0);  // no animation
    form_->Show();
    Settle();
    // Neither tree focused nor selecting, so both paint alike.
    SetFocus(form_->Handle());
    for (DragTree* t : trees_) {
      t->Tree().ClearSelection();
      t->SetFocusedNode(nullptr);
    }
    Settle();
  }
  void TearDown() override { delete form_; }
  PLazyNode Nth(DragTree* t, int n) {
    PLazyNode node = t->Tree().GetFirst();
    while (n-- > 0) node = node->NextSibling;
    return node;
  }
  void ExpectSameScreen(const char* what) {
    for (DragTree* t : trees_) {
      RedrawWindow(t->Handle(), nullptr, nullptr, RDW_UPDATENOW);
    }
    // Both trees' painting on the screen (what an animation left unpainted
    // never gets there, and the two screens below differ).
    WaitFor([&] { return ScreenShows(trees_[0]) && ScreenShows(trees_[1]); }, 5000);
    EXPECT_EQ(trees_[0]->OffsetY(), trees_[1]->OffsetY()) << what;
    EXPECT_EQ(PixelsApart(GrabClientOf(trees_[0]).get(), GrabClientOf(trees_[1]).get()), 0)
        << what;
  }
  TForm* form_ = nullptr;
  DragTree* trees_[2] = {};
};

TEST_F(ToggleAnimationTest, EveryKindOfToggleEndsInTheLayoutWithoutAnimation) {
  ASSERT_TRUE(trees_[0]->Tree().AnimationOptions().Contains(toAnimatedToggle));
  ASSERT_FALSE(trees_[1]->Tree().AnimationOptions().Contains(toAnimatedToggle));
  ExpectSameScreen("start");
  struct Step {
    const char* what;
    int node;
    int64_t offsetBefore;
  } steps[] = {
      {"open 3 children that fit below", 2, 0},
      {"close them", 2, 0},
      {"open 8 children that do not fit below", 6, 0},
      {"close them again while scrolled", 6, -9999},
      {"open near the end, scrolled to it", 25, -9999},
      {"close at the end: the rows above slide down", 25, -9999},
  };
  for (const Step& s : steps) {
    for (DragTree* t : trees_) {
      if (s.offsetBefore != 0) t->SetOffsetXY(0, s.offsetBefore);
      RedrawWindow(t->Handle(), nullptr, nullptr, RDW_UPDATENOW);
      t->Tree().ToggleNode(Nth(t, s.node));
    }
    ExpectSameScreen(s.what);
  }
}

// Children shown above their parent: the mirrored slides end alike too.
TEST_F(ToggleAnimationTest, WithChildrenAboveEveryToggleEndsInTheLayoutWithoutAnimation) {
  for (DragTree* t : trees_) {
    auto paint = t->Tree().PaintOptions();
    paint.Include(toChildrenAbove);
    t->Tree().TreeOptions().SetPaintOptions(paint);
  }
  Settle();
  ExpectSameScreen("start");
  struct Step {
    const char* what;
    int node;
    int64_t offsetBefore;
    bool autoScrollOnExpand;
  } steps[] = {
      {"open at the top, scrolling into view: the row and the rest go down", 2, 0, true},
      {"close at the top: the row and the rest go up", 2, 0, true},
      {"open scrolled: the rows above go up, the row stays", 6, -60, false},
      {"close scrolled: the rows above come down, the row stays", 6, -60, false},
      {"open near the end", 25, -9999, false},
      {"close at the end", 25, -9999, false},
      {"open at the top", 6, 0, false},
      {"close scrolled a little: the rows above come down, the row goes up", 6, -20, false},
  };
  for (const Step& s : steps) {
    for (DragTree* t : trees_) {
      t->SetAuto(toAutoScrollOnExpand, s.autoScrollOnExpand);
      if (s.offsetBefore != 0) t->SetOffsetXY(0, s.offsetBefore);
      RedrawWindow(t->Handle(), nullptr, nullptr, RDW_UPDATENOW);
      t->Tree().ToggleNode(Nth(t, s.node));
    }
    ExpectSameScreen(s.what);
  }
}

}  // namespace
