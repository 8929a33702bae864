// Docks and dockable windows on a real form: rows, frames, hit codes,
// moving between docks and floating with the same window, tool windows,
// showing rules of floating windows, errors, and the operations the themed
// layer overrides.
#include <gtest/gtest.h>

#include "gui/GuiTestUtil.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/DocksFormTest.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBHooks.h"
#include "toolbar/TBSettings.h"

using namespace guitest;
using namespace tbtest;

namespace {

// The tests change the live form held in Form, so each works from what it reads at that moment,
// and a rectangle or size read before a layout change is stale after it.
class Docks : public TDocksFormTest {
 protected:
  // Gives the whole window in screen coordinates, frame included, so offsets added to its left and
  // top count from the outer corner, as WM_NCHITTEST and mouse clicks need.
  static RECT ScreenRect(TWinControl* c) {
    RECT r;
    GetWindowRect(c->Handle(), &r);
    return r;
  }
  // GetCurrentRowSize also reports through its second argument whether the row is full-size; the
  // tests need only the thickness, so that flag is dropped.
  static int RowThickness(TTBDock* d, int row) {
    bool full;
    return d->GetCurrentRowSize(row, full);
  }
};

}  // namespace

TEST_F(Docks, TheFormsDocksHoldTheirRowsAndAreAsThickAsThem) {
  TTBDock* top = Form->TopDock;
  EXPECT_EQ(Form->MenuBar->CurrentDock(), top);
  EXPECT_EQ(Form->MenuBar->EffectiveDockRow(), 0);
  EXPECT_EQ(Form->Standard->EffectiveDockRow(), 1);
  EXPECT_EQ(Form->ViewBar->EffectiveDockRow(), 1);
  EXPECT_EQ(Form->Navigator->EffectiveDockRow(), 2);
  // The menu bar takes its row across the dock.
  EXPECT_EQ(Form->MenuBar->Width(), top->ClientWidth());
  EXPECT_EQ(Form->MenuBar->Left(), 0);
  // The plain sum holds because this dock has no bound lines; with them the outer height would be
  // larger than its rows.
  EXPECT_EQ(top->Height(), RowThickness(top, 0) + RowThickness(top, 1) + RowThickness(top, 2));
  EXPECT_EQ(Form->Standard->Top(), RowThickness(top, 0));
  // Windows of one row share its thickness.
  EXPECT_EQ(Form->Standard->Height(), Form->ViewBar->Height());
  // The combo and edit boxes sit on the view toolbar as control items.
  EXPECT_EQ(Form->Combo->Parent(), Form->ViewBar);
  // The cast gives null for an item of another kind, so this checks both the place in the item
  // list and the class.
  EXPECT_TRUE(dynamic_cast<TTBControlItem*>(Form->ViewBar->Items()->GetItem(2)));
  EXPECT_GT(Form->Combo->Left(), 0);
  // The right dock holds the tool window; the bottom one is empty.
  EXPECT_EQ(Form->RightDock->Width(), Form->Tools->Width());
  EXPECT_EQ(Form->BottomDock->Height(), 0);
  EXPECT_EQ(Form->LeftDock->Width(), 0);
  // The floating toolbar shows in its frame, owned by the form.
  ASSERT_TRUE(Form->Palette->Floating());
  TTBFloatingWindowParent* frame = Form->Palette->FloatingWindowParent();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(IsWindowVisible(frame->Handle()));
  // The owner link makes Windows keep the frame above the form and destroy it along with the form.
  EXPECT_EQ(GetWindow(frame->Handle(), GW_OWNER), Form->Handle());
  // The toolbar is a child of the frame, so its Left counts from the frame's client area and not
  // from the screen.
  EXPECT_EQ(Form->Palette->Left(), 0);
  EXPECT_EQ(frame->ClientWidth(), Form->Palette->Width());
}

TEST_F(Docks, AToolbarFreedWhileDockedLeavesItsDockAndItsRow) {
  TTBDock* top = Form->TopDock;
  const int before = top->ToolbarCount();
  // Measured while the navigator still exists. Its row 2 must then add nothing, leaving the dock
  // exactly as thick as rows 0 and 1.
  const int rows01 = RowThickness(top, 0) + RowThickness(top, 1);
  delete Form->Navigator;
  Form->Navigator = nullptr;
  Settle();
  EXPECT_EQ(top->ToolbarCount(), before - 1);
  // Compared by name, since Form->Navigator is null by now and the freed object's pointer must not
  // be used.
  for (int i = 0; i < top->ToolbarCount(); ++i) EXPECT_NE(top->Toolbars(i)->Name(), L"Navigator");
  // Arranging again and resizing the form reach only live windows.
  top->ArrangeToolbars();
  Form->SetWidth(Form->Width() - 40);
  Settle();
  EXPECT_EQ(top->Height(), rows01);
  // An empty toolbar made and freed beside another on a shown form.
  const int standardLeft = Form->Standard->Left();
  TTBToolbar* empty = Form->AddBar(L"Empty", top, 1, 0);
  Settle();
  delete empty;
  Settle();
  top->ArrangeToolbars();
  // Gives back the 40 pixels taken above. The left edge of Standard was read at the narrower
  // width, so the last check also requires that its place does not depend on them.
  Form->SetWidth(Form->Width() + 40);
  Settle();
  EXPECT_EQ(top->ToolbarCount(), before - 1);
  EXPECT_EQ(Form->Standard->Left(), standardLeft);
}

TEST_F(Docks, AnEmptyDockIsNoThicknessOrOnePixelWithFixAlign) {
  EXPECT_EQ(Form->BottomDock->Height(), 0);
  Form->BottomDock->SetFixAlign(true);
  // Read straight after the setter with no Settle between, so the dock has to resize itself within
  // the call.
  EXPECT_EQ(Form->BottomDock->Height(), 1);
  Form->BottomDock->SetFixAlign(false);
  EXPECT_EQ(Form->BottomDock->Height(), 0);
}

TEST_F(Docks, AWindowKeepsItsHandleFromDockToFloatingToDockToForm) {
  TTBToolbar* bar = Form->Standard;
  // A recreated window would get another handle and lose state tied to the old one, such as mouse
  // capture, so the same value is expected after every move below.
  const HWND h = bar->Handle();
  bar->SetFloating(true);
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(bar->Handle(), h);
  EXPECT_EQ(GetParent(h), bar->FloatingWindowParent()->Handle());
  EXPECT_EQ(bar->View()->Orientation(), tbvoFloating);
  bar->SetCurrentDock(Form->LeftDock);
  EXPECT_EQ(bar->Handle(), h);
  EXPECT_EQ(GetParent(h), Form->LeftDock->Handle());
  EXPECT_EQ(bar->View()->Orientation(), tbvoVertical);
  EXPECT_GT(bar->Height(), bar->Width());
  // The frame belongs to the floating state only; a pointer to it must not be kept once the window
  // has been docked.
  EXPECT_EQ(bar->FloatingWindowParent(), nullptr);
  // A null dock is a third state: the toolbar sits directly on the form, neither docked nor
  // floating.
  bar->SetCurrentDock(nullptr);
  EXPECT_EQ(bar->Handle(), h);
  EXPECT_EQ(GetParent(h), Form->Handle());
  EXPECT_FALSE(bar->Docked());
  EXPECT_FALSE(bar->Floating());
  bar->SetCurrentDock(Form->TopDock);
  EXPECT_EQ(bar->Handle(), h);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(Form->LeftDock->Width(), 0);
}

TEST_F(Docks, TheDockedFrameHasTheHandleAndTheCloseButtonWhereTheHitCodesSayTheyAre) {
  TTBToolbar* bar = Form->Standard;
  RECT wr = ScreenRect(bar);
  // Takes offsets from the window's outer corner and sends the real message. It reads wr by
  // reference, so wr must be refreshed after a step that may move or resize the toolbar.
  auto hit = [&](int x, int y) {
    return static_cast<int>(SendMessageW(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(wr.left + x, wr.top + y)));
  };
  // A single handle without a close button is 6 wide, so the client area is 6 + 4 = 10 narrower
  // than the window and begins at x = 2 + 6 = 8. Thus x = 3 is on the handle and x = 9 in the
  // client area.
  const int h = DragHandleSize(false, dhSingle);
  EXPECT_EQ(bar->ClientWidth(), bar->Width() - (h + 4));
  EXPECT_EQ(bar->ClientHeight(), bar->Height() - 4);
  EXPECT_EQ(hit(3, 5), kTBHitDragHandle);
  EXPECT_EQ(hit(h + 3, 5), HTCLIENT);
  bar->SetCloseButtonWhenDocked(true);
  wr = ScreenRect(bar);
  // With the close button the strip is 14 wide, and 14 + 4 = 18. The button covers (3, 2) to (14,
  // 13), so (5, 5) hits it while (5, 16) lies below it on the handle.
  EXPECT_EQ(bar->ClientWidth(), bar->Width() - 18);
  EXPECT_EQ(hit(5, 5), kTBHitCloseButton);
  EXPECT_EQ(hit(5, 16), kTBHitDragHandle);
  // A dock that does not allow dragging: a plain 2-pixel frame, no handle.
  Form->TopDock->SetAllowDrag(false);
  EXPECT_EQ(bar->ClientWidth(), bar->Width() - 4);
  EXPECT_FALSE(bar->IsMovable());
  wr = ScreenRect(bar);
  // The frame still answers with the drag-handle code although the window cannot be moved, so the
  // hit code alone does not say that a drag may start; IsMovable does.
  EXPECT_EQ(hit(1, 5), kTBHitDragHandle);
  EXPECT_EQ(hit(5, 5), HTCLIENT);
}

TEST_F(Docks, TheDockedCloseButtonHidesTheWindowWhenReleasedOnIt) {
  TTBToolbar* bar = Form->Standard;
  bar->SetCloseButtonWhenDocked(true);
  int closes = 0;
  bool allow = false;
  // Reads allow by reference, so the same handler refuses the first click and permits the second.
  bar->OnCloseQuery = [&](TObject*, bool& can) { can = allow; };
  bar->OnClose = [&](TObject*) { ++closes; };
  auto at = [&] {
    RECT r = ScreenRect(bar);
    // The offset (8, 7) lies inside the 11-pixel button, which spans (3, 2) to (14, 13) in a
    // horizontal dock.
    return POINT{r.left + 8, r.top + 7};
  };
  auto problems = Drive([&](TDriver& d) {
    d.Click(d.OnMainPoint(at));
    // A refused close leaves no trace to wait for: closes stays 0 and the window stays visible.
    // The end of the mouse capture is the sign that the click has been dealt with.
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the button loop ended");
  });
  for (auto& p : problems) ADD_FAILURE() << p;
  EXPECT_TRUE(bar->Visible());  // the query said no
  allow = true;
  problems = Drive([&](TDriver& d) {
    d.Click(d.OnMainPoint(at));
    d.WaitFor([&] { return closes == 1; }, "closed");
  });
  for (auto& p : problems) ADD_FAILURE() << p;
  EXPECT_FALSE(bar->Visible());
  EXPECT_FALSE(IsWindowVisible(bar->Handle()));
  // The dock no longer lays it out; its neighbour keeps its place.
  for (int i = 0; i < Form->TopDock->ToolbarCount(); ++i) EXPECT_NE(Form->TopDock->Toolbars(i), bar);
  // With Standard gone from the row nothing pushes this toolbar along, so it stands exactly at the
  // position it asks for.
  EXPECT_EQ(Form->ViewBar->Left(), Form->ViewBar->DockPos());
}

TEST_F(Docks, AToolWindowKeepsItsClientSizeThroughFloatingAndDocking) {
  TTBToolWindow* t = Form->Tools;
  t->SetClientSize(170, 210);
  const int w = t->ClientWidth(), h = t->ClientHeight();
  EXPECT_EQ(w, 170);
  EXPECT_EQ(h, 210);
  t->SetFloating(true);
  EXPECT_EQ(t->ClientWidth(), w);
  EXPECT_EQ(t->ClientHeight(), h);
  // While floating, the frame around the window is the parent's, so the parent's client area is as
  // wide as the tool window's own.
  EXPECT_EQ(t->FloatingWindowParent()->ClientWidth(), w);
  t->SetCurrentDock(Form->BottomDock);
  EXPECT_EQ(t->ClientWidth(), w);
  EXPECT_EQ(t->ClientHeight(), h);
  EXPECT_EQ(Form->BottomDock->Height(), t->Height());
  t->SetCurrentDock(Form->RightDock);
  EXPECT_EQ(t->ClientWidth(), w);
  // Limits of the client size.
  int minW, minH, maxW = -1, maxH = -1;
  t->SetMaxClientWidth(400);
  t->GetMinMaxSize(minW, minH, maxW, maxH);
  EXPECT_EQ(minW, 32);
  EXPECT_EQ(maxW, 400);
  EXPECT_EQ(maxH, 0);
}

// The thread's window-procedure hook serves floating windows only: held
// while one floats, let go once none does (while it is there, every message
// the thread sends costs more).
TEST_F(Docks, TheWindowProcedureHookIsHeldOnlyWhileAWindowFloats) {
  ASSERT_TRUE(Form->Palette->Floating());
  EXPECT_EQ(ThreadHookCount(htCallWndProc), 1);
  Form->Palette->SetCurrentDock(Form->LeftDock);
  EXPECT_EQ(ThreadHookCount(htCallWndProc), 0);
  // A second window floats after the hook was let go, which shows that it can be taken again and
  // not just once per thread.
  Form->Standard->SetFloating(true);
  EXPECT_EQ(ThreadHookCount(htCallWndProc), 1);
  Form->Standard->SetCurrentDock(Form->TopDock);
  EXPECT_EQ(ThreadHookCount(htCallWndProc), 0);
}

TEST_F(Docks, AFloatingToolbarHidesWithItsMinimisedFormAndReturnsOnRestore) {
  TTBFloatingWindowParent* frame = Form->Palette->FloatingWindowParent();
  ASSERT_TRUE(IsWindowVisible(frame->Handle()));
  ShowWindow(Form->Handle(), SW_MINIMIZE);
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(frame->Handle()); }, kPatience));
  // ShouldBeVisible tells whether the window may show now, while Visible keeps what was asked for.
  // The toolbar can therefore come back on restore without a call to SetVisible.
  EXPECT_FALSE(Form->Palette->ShouldBeVisible());
  ShowWindow(Form->Handle(), SW_RESTORE);
  // Restoring need not make the form active, and a toolbar that hides when inactive would then
  // stay hidden.
  SetForegroundWindow(Form->Handle());
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(frame->Handle()); }, kPatience));
  EXPECT_TRUE(Form->Palette->Visible());
}

// With HideWhenInactive (the default) a floating toolbar hides while another
// program is active and shows again when this one is; without it, it stays.
TEST_F(Docks, AFloatingToolbarHidesWhileAnotherApplicationIsActive) {
  TTBFloatingWindowParent* frame = Form->Palette->FloatingWindowParent();
  ASSERT_TRUE(Form->Palette->HideWhenInactive());
  ASSERT_TRUE(IsWindowVisible(frame->Handle()));
  TOtherApplication other;
  EXPECT_TRUE(other.ActivateAndWait([&] { return !IsWindowVisible(frame->Handle()); }));
  EXPECT_TRUE(Form->Palette->Visible());
  EXPECT_TRUE(ForegroundAndWait(Form->Handle(), [&] { return IsWindowVisible(frame->Handle()); }));
  Form->Palette->SetHideWhenInactive(false);
  ASSERT_TRUE(other.ActivateAndWait());
  // No change is expected here, so there is no condition to wait for; settling gives a wrongly
  // sent hide time to arrive before the check.
  Settle();
  EXPECT_TRUE(IsWindowVisible(frame->Handle()));
  SetForegroundWindow(Form->Handle());
  Settle();
}

TEST_F(Docks, WindowsHiddenBeforeTheirFormShowsStayHiddenAndTakeNoRoom) {
  delete Form;
  Form = new TFormDocks(Application, false);
  // Called by hand once the constructor has finished, as C++ has no such step of its own after
  // new.
  Form->AfterConstruction();
  // The windows exist and carry their visible style before the form shows.
  Form->Tools->HandleNeeded();
  Form->Navigator->HandleNeeded();
  const HWND tools = Form->Tools->Handle(), navigator = Form->Navigator->Handle();
  ASSERT_FALSE(IsWindowVisible(Form->Handle()));
  // IsWindowVisible is false for a child while its form is hidden, whatever the child's own state,
  // so the style bit is read directly.
  ASSERT_TRUE(GetWindowLongW(tools, GWL_STYLE) & WS_VISIBLE);
  ASSERT_TRUE(GetWindowLongW(navigator, GWL_STYLE) & WS_VISIBLE);
  // The window is already invisible through its parent, yet its own style bit must be cleared; if
  // that were skipped, it would appear as soon as the form shows.
  Form->Tools->SetVisible(false);
  Form->Navigator->SetVisible(false);
  Form->Show();
  SetForegroundWindow(Form->Handle());
  Settle();
  auto styleVisible = [](HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; };
  EXPECT_FALSE(styleVisible(tools));
  EXPECT_FALSE(IsWindowVisible(tools));
  EXPECT_FALSE(styleVisible(navigator));
  EXPECT_EQ(Form->RightDock->Width(), 0);
  TTBDock* top = Form->TopDock;
  EXPECT_EQ(top->Height(), RowThickness(top, 0) + RowThickness(top, 1));
  // Shown again, each takes its place in its dock.
  Form->Tools->SetVisible(true);
  Form->Navigator->SetVisible(true);
  Settle();
  EXPECT_TRUE(IsWindowVisible(tools));
  EXPECT_TRUE(IsWindowVisible(navigator));
  EXPECT_EQ(Form->RightDock->Width(), Form->Tools->Width());
  EXPECT_GT(Form->Tools->Width(), 0);
  EXPECT_EQ(top->Height(), RowThickness(top, 0) + RowThickness(top, 1) + RowThickness(top, 2));
  // Without this the sum above would also hold if row 2 had stayed empty.
  EXPECT_GT(RowThickness(top, 2), 0);
}

TEST_F(Docks, DoubleClicksUndockAndDockAgainWhereTheWindowWas) {
  TTBToolbar* bar = Form->ViewBar;
  const int row = bar->DockRow(), pos = bar->DockPos();
  bar->DoubleClick();
  ASSERT_TRUE(bar->Floating());
  EXPECT_EQ(bar->LastDock(), Form->TopDock);
  bar->DoubleClick();
  EXPECT_EQ(bar->CurrentDock(), Form->TopDock);
  EXPECT_EQ(bar->DockRow(), row);
  EXPECT_EQ(bar->DockPos(), pos);
  // Without a last dock, the default dock takes it at the front of its top row.
  bar->SetFloating(true);
  // Switching this off also drops the remembered dock at once. With no default dock set either,
  // the next double click has nowhere to go and the window stays floating.
  bar->SetUseLastDock(false);
  EXPECT_EQ(bar->LastDock(), nullptr);
  bar->DoubleClick();
  EXPECT_TRUE(bar->Floating());
  bar->SetDefaultDock(Form->BottomDock);
  bar->DoubleClick();
  EXPECT_EQ(bar->CurrentDock(), Form->BottomDock);
  EXPECT_EQ(bar->EffectiveDockPos(), 0);
}

TEST_F(Docks, PlacementErrorsAreRefused) {
  auto* inner = new TTBDock(Form);
  EXPECT_THROW(inner->SetParent(Form->Standard), EInvalidOperation);
  EXPECT_THROW(inner->SetParent(Form->TopDock), EInvalidOperation);
  // The dock still holds toolbars here, and the change would turn it from horizontal to vertical.
  EXPECT_THROW(Form->TopDock->SetPosition(dpLeft), EInvalidOperation);
  auto* orphan = new TTBToolbar(Form);
  orphan->SetName(L"Orphan");
  // The message is checked as well as the type, so the exception is caught by hand. The name is
  // set first because the text quotes it.
  try {
    orphan->SetFloating(true);
    ADD_FAILURE() << "floating without a form";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message, L"Control 'Orphan' has no parent window");
  }
}

TEST_F(Docks, BoundLinesTakeAPixelOnEachSide) {
  TTBDock* d = Form->TopDock;
  const int h = d->Height();
  d->SetBoundLines(blTop | blBottom);
  EXPECT_EQ(d->NonClientHeight(), 2);
  EXPECT_EQ(d->NonClientWidth(), 0);
  EXPECT_EQ(d->Height(), h + 2);
  // The lines are added outside the rows: the outer height grows by 2 and the room for the
  // toolbars stays as it was.
  EXPECT_EQ(d->ClientHeight(), h);
}

// ---------------------------------------------------------------------------
// What the themed layer overrides is reached by the framework.

// Closing a floating frame (Alt+F4 on it) closes the form it belongs to.
TEST_F(Docks, ClosingAFloatingFrameAsksItsFormToClose) {
  int asked = 0;
  Form->OnCloseQuery = [&](TObject*, bool& can) {
    ++asked;
    // Refusing keeps the form alive, so the checks after the message can still use it and its
    // palette.
    can = false;
  };
  SendMessageW(Form->Palette->FloatingWindowParent()->Handle(), WM_CLOSE, 0, 0);
  guitest::WaitFor([&] { return asked > 0; });
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsWindowVisible(Form->Handle()));
  EXPECT_TRUE(Form->Palette->Floating());
}

namespace {

// Filled by the subclasses below. The framework creates several of them itself, through class
// references, so they report to one global record instead of to the test.
struct TCalls {
  std::vector<unsigned> FrameParts;
  int Arranges = 0, DockedFrames = 0, Views = 0, Chevrons = 0, Floats = 0;
};
TCalls g_calls;

class TMyFloating : public TTBFloatingWindowParent {
 public:
  using TTBFloatingWindowParent::TTBFloatingWindowParent;
  void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip, unsigned RedrawWhat) override {
    g_calls.FrameParts.push_back(RedrawWhat);
    TTBFloatingWindowParent::DrawNCArea(DrawToDC, ADC, Clip, RedrawWhat);
  }
};

class TMyDock : public TTBDock {
 public:
  using TTBDock::TTBDock;
  void ArrangeToolbars() override {
    // Calls made while arranging is disabled are passed on but not counted.
    if (FDisableArrangeToolbars == 0) ++g_calls.Arranges;
    TTBDock::ArrangeToolbars();
  }
};

class TMyView : public TTBToolbarView {
 public:
  // Must keep the parameters of the base constructor, since the toolbar creates the view through
  // the class reference and not by naming this type.
  TMyView(TComponent* o, TTBView* pv, TTBCustomItem* pi, TWinControl* w, bool tb, bool c, bool p)
      : TTBToolbarView(o, pv, pi, w, tb, c, p) {
    ++g_calls.Views;
  }
};

class TMyChevron : public TTBChevronItem {
 public:
  explicit TMyChevron(TTBCustomToolbar* t) : TTBChevronItem(t) { ++g_calls.Chevrons; }
};

class TMyToolbar : public TTBCustomToolbar {
 public:
  using TTBCustomToolbar::TTBCustomToolbar;
  // A virtual call made in a base constructor would not reach this override, so the count of one
  // view in the test also shows that the class is asked for after the toolbar is constructed.
  TTBViewClass GetViewClass() override { return ViewClassOf<TMyView>(); }
  TTBChevronItemClass GetChevronItemClass() override { return ChevronItemClassOf<TMyChevron>(); }
  TTBFloatingWindowParentClass GetFloatingWindowParentClass() override {
    ++g_calls.Floats;
    return FloatingWindowParentClassOf<TMyFloating>();
  }
  void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) override {
    ++g_calls.DockedFrames;
    TTBCustomToolbar::DrawNCArea(DrawToDC, ADC, Clip);
  }
};

}  // namespace

TEST_F(Docks, SubclassesOfDockToolbarViewChevronAndFloatingFrameAreUsed) {
  // The record is global, so counts left by an earlier run in the same process would spoil the
  // exact comparisons.
  g_calls = TCalls();
  auto* dock = new TMyDock(Form);
  dock->SetPosition(dpBottom);
  dock->SetParent(Form);
  auto* bar = new TMyToolbar(Form);
  bar->SetName(L"Mine");
  bar->SetCaption(L"Mine");
  AddItem(Form, bar->Items(), L"&One");
  bar->SetParent(dock);
  Settle();
  EXPECT_EQ(g_calls.Views, 1);
  EXPECT_EQ(g_calls.Chevrons, 1);
  EXPECT_GT(g_calls.Arranges, 0);
  // RDW_UPDATENOW with RDW_FRAME has the frame painted before the call returns, so the count can
  // be read at once.
  RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(g_calls.DockedFrames, 0);
  bar->SetFloating(true);
  auto* frame = dynamic_cast<TMyFloating*>(bar->FloatingWindowParent());
  ASSERT_NE(frame, nullptr);
  // Showing the frame may already have painted it; only the three steps that follow should be in
  // the list.
  g_calls.FrameParts.clear();
  RedrawWindow(frame->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  bar->SetCaption(L"Renamed");
  bar->SetCloseButton(false);
  // The full repaint gives 7, the new caption 2 and the change of the close button 6. The whole
  // list is compared, so an extra repaint or another order fails too.
  EXPECT_EQ(g_calls.FrameParts, (std::vector<unsigned>{7, 2, 6}));
  EXPECT_EQ(frame->GetText(), L"Renamed");
}
