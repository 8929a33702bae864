// The header's height by the mouse under real messages: the bottom edge's
// press, moves and release with the owner's events in order against the
// header's own mouse events, the limits, the owner's refusals, cancelling,
// the double click and the cursor.
#include <functional>

#include "TreeOwnerEventsFixture.h"
#include "gui/Forms.h"
#include "tree/LazyTreesResources.h"

using namespace guitest;

namespace {

// Drives a header of three 100-px columns over five rows with synthetic mouse messages sent
// straight to the tree's window. Client y 0 is the first pixel row below the header, so the bottom
// edge is pressed at y -1. Tests press with EdgeDown, start tracking with one MoveTo, size with
// further ones and end with Up; Drag bundles that sequence. LogEvents makes the owner's handlers
// append to the fixture's log_, which tests compare whole, so a missing, extra or misplaced event
// fails.
class TreeHeaderHeight : public TreeOwnerEventsFixture {
 public:
  void SetUp() override { Build(3, 100, {hoHeightResize, hoHeightDblClickResize}, 5); }
  // Client y: negative in the header (a non-client message), else in the rows.
  void EdgeDown(int y, bool doubleClick = false) {
    // Windows reports non-client presses in screen coordinates and client presses in client ones,
    // so a press in the header is converted first. A double click is sent alone, with no plain
    // press before it.
    if (y < 0) {
      POINT s{50, y};
      ClientToScreen(W(), &s);
      SendMessageW(W(), doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
    } else {
      SendMessageW(W(), doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, y));
    }
  }
  // Moves go out as client messages even over the header, the way a window holding the capture
  // gets them. The cast keeps the low 16 bits, so -4 travels as 0xFFFC and reads back as -4 when
  // taken as signed.
  void MoveTo(int y) { SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, static_cast<WORD>(y))); }
  void Up(int y) { SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(50, static_cast<WORD>(y))); }
  // Press on the edge, the first move (which only starts tracking), then
  // each move of `steps`, then release where the last move ended.
  void Drag(std::initializer_list<int> steps) {
    EdgeDown(-1);
    MoveTo(0);
    int last = 0;
    for (int y : steps) MoveTo(last = y);
    Up(last);
  }
  int ClientHeight() {
    RECT r;
    GetClientRect(W(), &r);
    return r.bottom - r.top;
  }
  // Installs handlers that leave their bool arguments alone, so logging refuses nothing. The click
  // and column resize entries are there to show up in a comparison if an edge drag sets them off
  // by mistake.
  void LogEvents() {
    tree_->OnCanSplitterResizeHeader = [&](TLTHeader*, POINT p, bool&) { log_.push_back("can " + std::to_string(p.y)); };
    tree_->OnBeforeHeaderHeightTracking = [&](TLTHeader*, TShiftState) { log_.push_back("before"); };
    tree_->OnHeaderHeightTracking = [&](TLTHeader*, POINT& p, TShiftState, bool&) {
      log_.push_back("tracking " + std::to_string(p.y));
    };
    tree_->OnAfterHeaderHeightTracking = [&](TLTHeader*) { log_.push_back("after"); };
    tree_->OnHeaderMouseDown = [&](TLTHeader*, TMouseButton, TShiftState, int x, int y) {
      log_.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    tree_->OnHeaderMouseUp = [&](TLTHeader*, TMouseButton, TShiftState, int, int) { log_.push_back("up"); };
    tree_->OnHeaderClick = [&](TLTHeader*, const TLTHeaderHitInfo&) { log_.push_back("click"); };
    tree_->OnHeaderDblClick = [&](TLTHeader*, const TLTHeaderHitInfo&) { log_.push_back("header double click"); };
    tree_->OnColumnResize = [&](TLTHeader*, TColumnIndex) { log_.push_back("column resize"); };
  }
};

}  // namespace

TEST_F(TreeHeaderHeight, DraggingTheBottomEdgeTracksTheHeightWithTheEventsInOrder) {
  LogEvents();
  // Taken before the drag: what the header gains, the client area must lose.
  const int client = ClientHeight();
  EdgeDown(-1);
  EXPECT_TRUE(tree_->Header().States.Contains(hsHeightTrackPending));
  MoveTo(5);  // only starts tracking
  EXPECT_EQ(tree_->Header().Height(), 24);
  // The edge sits at client y 0, so a move to 6 asks for 24 + 6 = 30.
  MoveTo(6);
  EXPECT_EQ(tree_->Header().Height(), 30);
  EXPECT_EQ(ClientHeight(), client - 6);
  // The client area now starts 6 px lower, so -4 counts from the new edge: 30 - 4 = 26. The
  // release at the same y changes nothing more.
  MoveTo(-4);  // measured from the edge where it is now
  Up(-4);
  EXPECT_EQ(tree_->Header().Height(), 26);
  EXPECT_EQ(ClientHeight(), client - 2);
  // The first move leaves no tracking entry. The edge question carries client y -1, while the
  // mouse-down event reports the same point from the header's top: 24 - 1 = 23.
  EXPECT_EQ(log_, (std::vector<std::string>{"can -1", "before", "down 50,23", "tracking 6", "tracking -4", "up",
                                            "after"}));
  EXPECT_TRUE(tree_->Header().States.Empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TreeHeaderHeight, TheHeightStaysWithinItsLimits) {
  struct Case {
    const char* name;
    std::function<void(TLTHeader&)> setup;
    int step;
    // A function, because the percentage case depends on the window's actual client height.
    std::function<int(TreeHeaderHeight&)> expected;
  };
  const Case cases[] = {
      {"minimum", [](TLTHeader&) {}, -100, [](TreeHeaderHeight&) { return 10; }},
      {"raised minimum", [](TLTHeader& h) { h.SetMinHeight(20); }, -100, [](TreeHeaderHeight&) { return 20; }},
      {"maximum", [](TLTHeader& h) { h.SetMaxHeight(40); }, 100, [](TreeHeaderHeight&) { return 40; }},
      {"half of the control",
       [](TLTHeader& h) {
         h.FixedAreaConstraints().SetMaxHeightPercent(50);
       },
       1000, [](TreeHeaderHeight& t) { return (t.ClientHeight() + 24) * 50 / 100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The height and limits carry over from the previous case, so they are reset before its setup
    // runs. 24 lies inside the limits the earlier cases leave behind.
    tree_->Header().SetHeight(24);
    tree_->Header().SetMinHeight(10);
    tree_->Header().SetMaxHeight(10000);
    tree_->Header().SetFixedAreaConstraints({});
    c.setup(tree_->Header());
    // Worked out before the drag, while the header is still 24 px: client height plus 24 gives the
    // full height the percentage is taken of. Afterwards the client area has shrunk and the sum
    // would be wrong.
    const int expected = c.expected(*this);
    // Each step overshoots its limit: 24 - 100 lands on the minimum, 24 + 100 on a maximum of 40.
    Drag({c.step});
    EXPECT_EQ(tree_->Header().Height(), expected);
  }
}

TEST_F(TreeHeaderHeight, TheOwnerMayRefuseTheEdgeOrAStepOrChangeIt) {
  struct Case {
    const char* name;
    std::function<void(TLazyStringTree*)> setup;
    int expectedHeight;
    bool tracked;  // the tracking events fired
  };
  const Case cases[] = {
      {"no height resizing", [](TLazyStringTree* t) { t->Header().SetOptions(t->Header().Options() - hoHeightResize); },
       24, false},
      {"edge refused",
       [](TLazyStringTree* t) { t->OnCanSplitterResizeHeader = [](TLTHeader*, POINT, bool& a) { a = false; }; }, 24,
       false},
      {"steps refused",
       [](TLazyStringTree* t) {
         // Refusing steps keeps the height at 24, yet tracking itself runs, so the before and
         // after events still fire.
         t->OnHeaderHeightTracking = [](TLTHeader*, POINT&, TShiftState, bool& a) { a = false; };
       },
       24, true},
      {"step changed",
       [](TLazyStringTree* t) { t->OnHeaderHeightTracking = [](TLTHeader*, POINT& p, TShiftState, bool&) { p.y = 3; }; },
       27, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what an earlier case took away or installed; otherwise a refusal would leak into the
    // next case.
    tree_->Header().SetOptions(tree_->Header().Options() + hoHeightResize);
    tree_->Header().SetHeight(24);
    tree_->OnCanSplitterResizeHeader = nullptr;
    tree_->OnHeaderHeightTracking = nullptr;
    bool before = false, after = false;
    tree_->OnBeforeHeaderHeightTracking = [&](TLTHeader*, TShiftState) { before = true; };
    tree_->OnAfterHeaderHeightTracking = [&](TLTHeader*) { after = true; };
    c.setup(tree_);
    // The mouse asks for 34. A handler that rewrites the point to y 3 gets 24 + 3 = 27 instead.
    Drag({10});
    EXPECT_EQ(tree_->Header().Height(), c.expectedHeight);
    EXPECT_EQ(before, c.tracked);
    EXPECT_EQ(after, c.tracked);
    EXPECT_FALSE(tree_->Header().States.Intersects({hsHeightTracking, hsHeightTrackPending}));
  }
}

// The rows meant are pixel rows: client y 0 and 1 still belong to the edge, y 2 does not.
TEST_F(TreeHeaderHeight, TheEdgeReachesTwoRowsIntoTheClientArea) {
  LogEvents();
  EdgeDown(1);
  EXPECT_TRUE(tree_->Header().States.Contains(hsHeightTrackPending));
  MoveTo(1);
  MoveTo(4);
  Up(4);
  EXPECT_EQ(tree_->Header().Height(), 28);
  // Below the header no header mouse event: only the tracking ones and the release.
  EXPECT_EQ(log_, (std::vector<std::string>{"can 1", "before", "tracking 4", "up", "after"}));
  log_.clear();
  // One pixel further down the press belongs to the tree's rows, so not even the edge question is
  // asked and the release is not reported to the header.
  EdgeDown(2);
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(50, 2));
  EXPECT_EQ(log_, std::vector<std::string>{});
  EXPECT_EQ(tree_->Header().Height(), 28);
}

TEST_F(TreeHeaderHeight, EscapeOrLosingTheMouseEndsTrackingWhereItIs) {
  // Three ways out: the key, the system's cancel message, and loss of capture, which Windows
  // announces to the window that held it.
  const std::function<void(HWND)> cancels[] = {
      [](HWND w) { SendMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0); },
      [](HWND w) { SendMessageW(w, WM_CANCELMODE, 0, 0); },
      [](HWND) { ReleaseCapture(); },
  };
  for (size_t i = 0; i < std::size(cancels); ++i) {
    SCOPED_TRACE(i);
    tree_->Header().SetHeight(24);
    int after = 0;
    tree_->OnAfterHeaderHeightTracking = [&](TLTHeader*) { ++after; };
    EdgeDown(-1);
    MoveTo(0);
    MoveTo(5);
    cancels[i](W());
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(tree_->Header().States.Empty());
    EXPECT_NE(GetCapture(), W());
    // Were tracking still on, this would ask for 29 + 9 = 38. The height stays at 24 + 5 = 29:
    // cancelling keeps the size reached and does not restore 24, and the after event does not fire
    // twice.
    MoveTo(9);  // no longer tracked
    EXPECT_EQ(tree_->Header().Height(), 29);
    EXPECT_EQ(after, 1);
  }
}

TEST_F(TreeHeaderHeight, ADoubleClickOnTheEdgeSetsTheSmallestHeight) {
  struct Case {
    const char* name;
    bool option;
    bool refuse;
    int expectedHeight;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"fits", true, false, 14, {"double click -1"}},
      {"refused", true, true, 30, {"double click -1"}},
      {"without the option the columns have it", false, false, 30, {"header double click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Handlers are reinstalled for each case, then the edge question, press and release ones are
    // removed below, so the log holds just the double click's outcome.
    LogEvents();
    log_.clear();
    // The minimum of 14 is the height an accepted double click jumps to from 30.
    tree_->Header().SetMinHeight(14);
    tree_->Header().SetHeight(30);
    tree_->Header().SetOptions(c.option ? tree_->Header().Options() + hoHeightDblClickResize
                                        : tree_->Header().Options() - hoHeightDblClickResize);
    tree_->OnHeaderHeightDblClickResize = [&](TLTHeader*, POINT& p, TShiftState, bool& allowed) {
      log_.push_back("double click " + std::to_string(p.y));
      allowed = !c.refuse;
    };
    tree_->OnCanSplitterResizeHeader = nullptr;
    tree_->OnHeaderMouseDown = nullptr;
    tree_->OnHeaderMouseUp = nullptr;
    EdgeDown(-1, true);
    EXPECT_EQ(tree_->Header().Height(), c.expectedHeight);
    EXPECT_EQ(log_, c.log);
    // Sent after the checks, so the button is up again before the next case without affecting this
    // one's log.
    SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(50, -1));
  }
}

TEST_F(TreeHeaderHeight, TheEdgeShowsTheHeightCursorTheOwnerMayChange) {
  const HCURSOR split = Screen->Cursors(crVertSplit);
  // Stops here without a cursor, since the comparisons below would mean nothing against a null
  // handle.
  ASSERT_NE(split, nullptr);
  auto cursorAt = [&](int y) { return CursorAt(50, y); };
  // The edge spans four pixel rows, client y -2 to 1; the checks probe both ends and the first row
  // beyond each.
  EXPECT_EQ(cursorAt(-2), split);
  EXPECT_EQ(cursorAt(1), split);
  EXPECT_NE(cursorAt(-3), split);
  EXPECT_NE(cursorAt(2), split);
  const HCURSOR mine = LoadCursorW(nullptr, IDC_CROSS);
  tree_->OnGetHeaderCursor = [&](TLTHeader*, HCURSOR& c) { c = mine; };
  EXPECT_EQ(cursorAt(-1), mine);
  tree_->OnGetHeaderCursor = nullptr;
  // With the owner's handler gone, dropping the option alone must take the split cursor off the
  // edge.
  tree_->Header().SetOptions(tree_->Header().Options() - hoHeightResize);
  EXPECT_NE(cursorAt(-1), split);
}
