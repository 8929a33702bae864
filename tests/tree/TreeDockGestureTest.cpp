// The tree dragged to a dock site (the dock form of the class library's
// drag) with the real mouse, and touch gestures played through the
// gesture seam: the events the tree fires and what it leaves behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "TwoTreesFixture.h"
#include "gui/PlayedGestures.h"
#include "gui/TestDockSite.h"

using namespace guitest;

namespace {

class TreeDock : public TwoTrees {
 protected:
  void SetUp() override {
    TwoTrees::SetUp();
    form_->SetBounds(20, 20, 760, 320);
    site_ = new TTestDockSite(form_, &log_);
    site_->SetParent(form_);
    site_->SetBounds(560, 0, 180, 280);
    a_->DragKind = dkDock;
    a_->OnStartDock = [this](TBaseLazyTree* sender, TDragDockObject*& object) {
      EXPECT_EQ(sender, a_);
      EXPECT_EQ(object, nullptr);
      log_.push_back("a start dock");
      object = supply_;
    };
    a_->OnEndDock = [this](TBaseLazyTree*, TControl* target, int x, int y) {
      log_.push_back(std::string("a end dock ") + (target == site_ ? "site" : target ? "?" : "none"));
      endPoint_ = {x, y};
    };
    a_->OnNodeClick = [this](TBaseLazyTree*, const THitInfo&) { log_.push_back("a click"); };
    // A dock is no node drag: the other tree never sees it.
    b_->OnDragOver = [this](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                            bool& accept) {
      log_.push_back("b drag over");
      accept = true;
    };
    Settle();
  }
  void TearDown() override {
    LeftButton(false);
    Settle();
    TwoTrees::TearDown();
  }
  // Press on a row of a and move past the drag threshold.
  void StartDock(int row) {
    PressAndDrag(row, [&] { return !log_.empty(); });
    EXPECT_TRUE(a_->Dragging());
  }
  // Releases over a screen point; the end's point in the target's (or a's) client coordinates.
  POINT ReleaseOver(POINT over, TWinControl* target) {
    MouseTo(over);
    // The drag has taken the move before the button goes up there.
    EXPECT_TRUE(WaitFor([&] {
      TDragObject* o = ControlDragObject();
      return o && o->DragPos.x == over.x && o->DragPos.y == over.y;
    })) << "the drag never reached the release point";
    LeftButton(false);
    EXPECT_TRUE(WaitFor([&] { return log_.back().starts_with("a end dock"); })) << log_.back();
    POINT expected = over;
    ScreenToClient(target->Handle(), &expected);
    return expected;
  }
  void ExpectEndedCleanly() {
    EXPECT_FALSE(a_->Core().TreeStates().Intersects({tsVCLDragPending, tsVCLDragging, tsVCLDragFinished}));
    EXPECT_FALSE(ControlDragging());
    EXPECT_FALSE(a_->Dragging());
    EXPECT_NE(GetCapture(), a_->Handle());
  }
  TTestDockSite* site_ = nullptr;
  TLog log_;
  TDragDockObject* supply_ = nullptr;
  POINT endPoint_{-1, -1};
};

}  // namespace

// dmAutomatic: the press starts the dock and never reaches the rows (no
// focus, no selection, no click). A dock site takes the tree, which moves
// into it; the other tree is no dock site and sees nothing.
TEST_F(TreeDock, AnAutomaticDockTakesThePressAndEndsAtTheSiteOrWithoutOne) {
  struct Case {
    const char* name;
    bool toSite;
    TLog events;
  } cases[] = {
      {"dock site", true, {"a start dock", "site over", "site drop", "a end dock site"}},
      {"the other tree", false, {"a start dock", "a end dock none"}},
  };
  a_->DragMode = dmAutomatic;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    StartDock(c.toSite ? 2 : 3);
    const POINT over = c.toSite ? site_->ClientToScreen({30, 50}) : RowPoint(b_, 4);
    const POINT expected = ReleaseOver(over, c.toSite ? static_cast<TWinControl*>(site_) : a_);
    EXPECT_EQ(log_, c.events);
    EXPECT_EQ(endPoint_.x, expected.x);
    EXPECT_EQ(endPoint_.y, expected.y);
    EXPECT_EQ(a_->Parent(), c.toSite ? static_cast<TWinControl*>(site_) : form_);
    EXPECT_EQ(a_->Core().FocusedNode(), nullptr);
    EXPECT_EQ(a_->Core().SelectedCount(), 0u);
    ExpectEndedCleanly();
    // Back to the form for the next case.
    a_->SetParent(form_);
    a_->SetBounds(0, 0, 260, 280);
    Settle();
  }
}

// dmManual: the tree sees the press and asks OnDragAllowed; the drag it
// starts is a dock, though DragType asks for OLE drags, and carries the
// object OnStartDock supplied.
TEST_F(TreeDock, AnAllowedPressStartsADockCarryingTheSuppliedObject) {
  ASSERT_EQ(a_->DragType, dtOLE);
  a_->OnDragAllowed = [](TBaseLazyTree*, PLazyNode, TColumnIndex, bool& allowed) { allowed = true; };
  TDragDockObject own(a_);
  supply_ = &own;
  // The release over the moved tree is the release of a press it saw.
  a_->OnNodeClick = nullptr;
  StartDock(2);
  EXPECT_EQ(ControlDragObject(), &own);
  EXPECT_EQ(a_->Core().FocusedNode(), Row(a_, 2));
  EXPECT_FALSE(a_->Core().HasState(tsOLEDragging));
  const POINT expected = ReleaseOver(site_->ClientToScreen({20, 40}), site_);
  EXPECT_EQ(log_, (TLog{"a start dock", "site over", "site drop", "a end dock site"}));
  EXPECT_EQ(endPoint_.x, expected.x);
  EXPECT_EQ(endPoint_.y, expected.y);
  EXPECT_FALSE(own.Floating);
  EXPECT_EQ(a_->Parent(), site_);
  ExpectEndedCleanly();
}

// OnGesture gets the tree as Sender, the gesture in its client coordinates
// and Handled preset false; an unhandled gesture, or one without a handler,
// is left to the default procedure, which frees its details.
TEST_F(TwoTrees, GesturesReachOnGestureAndOnlyHandledOnesStopAtTheTree) {
  TPlayedGestures played;
  const POINT at = ScreenOf(a_, 70, 90);
  struct Case {
    const char* name;
    bool assigned, handle;
  } cases[] = {{"handled", true, true}, {"unhandled", true, false}, {"no handler", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int events = 0;
    a_->OnGesture = nullptr;
    if (c.assigned)
      a_->OnGesture = [&](TObject* sender, const TGestureEventInfo& info, bool& handled) {
        ++events;
        EXPECT_EQ(sender, a_);
        EXPECT_EQ(info.GestureID, igiZoom);
        EXPECT_EQ(info.Distance, 90);
        EXPECT_EQ(info.Location.x, 70);
        EXPECT_EQ(info.Location.y, 90);
        EXPECT_FALSE(handled);
        handled = c.handle;
      };
    played.Closed.clear();
    const LPARAM handle = played.Play(GID_ZOOM, GF_BEGIN, at, 90);
    SendMessageW(a_->Handle(), WM_GESTURE, GID_ZOOM, handle);
    EXPECT_EQ(events, c.assigned ? 1 : 0);
    EXPECT_EQ(played.Closed, c.handle ? std::vector<LPARAM>{handle} : std::vector<LPARAM>{});
  }
}
