// The tree window's accessibility answers, automatic scrolling on its timer
// and the styled scroll bars, under real messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Fixture for tests that drive the tree through window messages, the real mouse pointer and the
// real native scroll bars. Settle lets queued messages run before a result is read.
class TreeScrollWindow : public TreeOnForm {
 protected:
  // Accessible objects travel through COM.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  // The label is built from the node's Index, so a test can predict it: the row with Index 2 reads
  // "Row 2".
  String RowText(PLazyNode n, TColumnIndex) override { return L"Row " + std::to_wstring(n->Index); }
  // A test that stops at a failed ASSERT in the middle of a drag leaves the mouse captured, so the
  // capture is given up before the form is torn down.
  void TearDown() override {
    if (GetCapture()) ReleaseCapture();
    TreeOnForm::TearDown();
  }
  int ClientHeight() {
    RECT r;
    GetClientRect(W(), &r);
    return r.bottom;
  }
  // The pointer at a screen point, as the scrolling timer reads it.
  static bool PointerTo(POINT screen) {
    // The scrolling timer reads the real cursor, not the coordinates of a mouse message, so the
    // move is confirmed through GetCursorPos before a test goes on. The result is false when the
    // pointer does not arrive in time.
    SetCursorPos(screen.x, screen.y);
    return guitest::WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == screen.x && c.y == screen.y;
    });
  }
};

// ---------------------------------------------------------------------------
// Accessibility

// Makes the system's standard client object for the tree's window.
class TStandardProvider : public ILTAccessibleProvider {
 public:
  // Counts the request before trying to make the object, so a failed creation is counted as well;
  // the caller then gets an empty pointer.
  TAccessiblePtr CreateIAccessible(TLTAccessibleHost* tree) override {
    ++calls;
    IAccessible* a = nullptr;
    if (FAILED(CreateStdAccessibleObject(tree->AccessibleWindow(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&a))))
      return {};
    // CreateStdAccessibleObject returns a reference that the caller owns; Attach hands that
    // reference over to the smart pointer.
    return TAccessiblePtr::Attach(a);
  }
  int calls = 0;
};

// Records the accessibility events of one window.
std::vector<DWORD>* g_events = nullptr;
HWND g_eventWindow = nullptr;
// A WinEvent callback has no parameter for user data, so the target list and window come from
// globals. Events of other windows, of other parts such as scroll bars, and of single child
// elements are dropped.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND wnd, LONG object, LONG child, DWORD, DWORD) {
  if (g_events && wnd == g_eventWindow && object == OBJID_CLIENT && child == CHILDID_SELF) g_events->push_back(event);
}

// Records from construction to destruction. The hook is out of context, so events reach the
// callback only while this thread pumps messages: call Settle before reading the list. The globals
// hold one target, so use one recorder at a time.
struct TEventRecorder {
  explicit TEventRecorder(HWND w) {
    // Both globals are set before the hook is installed, so the first event delivered already
    // finds its list and window.
    g_events = &events;
    g_eventWindow = w;
    hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_END, nullptr, RecordEvent, GetCurrentProcessId(), 0,
                           WINEVENT_OUTOFCONTEXT);
  }
  // The hook goes first, then the pointer to the list, because the list dies with this object. The
  // window handle may stay, since RecordEvent tests the list pointer before it.
  ~TEventRecorder() {
    if (hook) UnhookWinEvent(hook);
    g_events = nullptr;
  }
  std::vector<DWORD> events;
  HWINEVENTHOOK hook = nullptr;
};

}  // namespace

// Needs an empty provider registry, which is why the tests that register a provider take it out
// again at their end.
TEST_F(TreeScrollWindow, WithoutAProviderTheTreeRefusesAndAnnouncesNothing) {
  tree_->SetRootNodeCount(5);
  TEventRecorder recorder(W());
  EXPECT_EQ(SendMessageW(W(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
  tree_->SetFocusedNode(tree_->Tree().GetFirst());
  // Pumping delivers any announcement still queued; without it the empty list would prove nothing.
  Settle();
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(tree_->Accessible());
}

TEST_F(TreeScrollWindow, AClientGetsAWorkingObjectAndAForgedIdentifierIsRefused) {
  auto provider = std::make_shared<TStandardProvider>();
  TLTAccessibilityFactory& factory = TLTAccessibilityFactory::GetAccessibilityFactory();
  factory.RegisterAccessibleProvider(provider);
  tree_->SetRootNodeCount(5);

  // A positive result is a token for a marshalled object. Zero means there is no object, and a
  // negative value is an error code.
  const LRESULT r = SendMessageW(W(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
  ASSERT_GT(r, 0);
  // Tree object and item object, both from the one provider.
  EXPECT_EQ(provider->calls, 2);
  IAccessible* a = nullptr;
  // Turns the token into an interface pointer with its own reference, which the Release below
  // gives back. A token is good for one such call.
  ASSERT_EQ(ObjectFromLresult(r, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&a)), S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  EXPECT_EQ(a->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
  HWND owner = nullptr;
  // Ties the object to this tree: a standard client object made for another window would have the
  // same role but a different owner.
  EXPECT_EQ(WindowFromAccessibleObject(a, &owner), S_OK);
  EXPECT_EQ(owner, W());
  a->Release();

  // Identifiers that are not the client's go to the system, which has
  // nothing for them; the objects made stay.
  for (LPARAM forged : {static_cast<LPARAM>(0x12345678), static_cast<LPARAM>(OBJID_CARET), static_cast<LPARAM>(-77)})
    EXPECT_EQ(SendMessageW(W(), WM_GETOBJECT, 0, forged), 0) << forged;
  // Still two, so the refused requests did not make the tree build its objects again.
  EXPECT_EQ(provider->calls, 2);

  // With an item object, focus changes are announced in their order.
  {
    // Started after the objects were made, so events from their creation stay out of the list. The
    // block ends the recording before the provider is unregistered.
    TEventRecorder recorder(W());
    tree_->SetFocusedNode(tree_->Tree().GetFirst());
    Settle();
    // Comparing the whole list catches a missing, an additional or a misplaced event.
    EXPECT_EQ(recorder.events,
              (std::vector<DWORD>{EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE,
                                  EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_SELECTION, EVENT_OBJECT_FOCUS}));
  }
  factory.UnRegisterAccessibleProvider(provider.get());
}

// Keeps the host a tree hands over and makes no object.
class THostKeeper : public ILTAccessibleProvider {
 public:
  TAccessiblePtr CreateIAccessible(TLTAccessibleHost* tree) override {
    host = tree;
    return {};
  }
  // Borrowed from the tree, not owned; it may be used only while the tree lives.
  TLTAccessibleHost* host = nullptr;
};

// The provider makes no object here, yet the host it was handed must answer for the window, the
// model, texts, images and cell positions.
TEST_F(TreeScrollWindow, AProviderLearnsTheTreeAndItsRowsFromTheHostItIsGiven) {
  auto provider = std::make_shared<THostKeeper>();
  TLTAccessibilityFactory& factory = TLTAccessibilityFactory::GetAccessibilityFactory();
  factory.RegisterAccessibleProvider(provider);
  tree_->SetRootNodeCount(60);
  // Walks the top level by Index and gives null when no row matches, so row(59) needs the 60 rows
  // set above.
  auto row = [&](uint32_t index) {
    PLazyNode n = tree_->Tree().GetFirst();
    while (n && n->Index != index) n = tree_->Tree().GetNextSibling(n);
    return n;
  };
  // Row 3 is not expanded, so its children exist in the model but have no place on the screen. One
  // of the cases below relies on that.
  tree_->Core().SetChildCount(row(3), 2);  // collapsed
  tree_->AccessibleName = L"Files";
  // Answers for state images alone, so the query for a normal image below must come back empty.
  tree_->OnGetImageText = [](TBaseLazyTree*, PLazyNode n, TLTImageKind kind, TColumnIndex, String& text) {
    if (kind == ikState) text = L"state of " + std::to_wstring(n->Index);
  };
  // Sent for its side effect, the call to the provider; the reply does not matter here.
  SendMessageW(W(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
  ASSERT_NE(provider->host, nullptr);
  TLTAccessibleHost& host = *provider->host;
  EXPECT_EQ(host.AccessibleWindow(), W());
  EXPECT_EQ(host.AccessibleTreeName(), L"Files");
  EXPECT_EQ(&host.AccessibleModel(), &tree_->Core());
  EXPECT_EQ(host.AccessibleText(row(2), ColumnNone), L"Row 2");
  EXPECT_EQ(host.AccessibleImageText(row(2), ikState, ColumnNone), L"state of 2");
  EXPECT_EQ(host.AccessibleImageText(row(2), ikNormal, ColumnNone), L"");

  // Cells on the screen, cut to what the client area shows, with the tree
  // scrolled down half a row.
  const int h = static_cast<int>(tree_->Core().DefaultNodeHeight()), width = tree_->ClientWidth();
  // A negative offset means scrolled down. With a row height of 19 the offset is -9: the first row
  // shows from 0 to 10 and the third from 29 to 48. Writing h - h / 2 keeps odd heights exact.
  tree_->SetOffsetY(-h / 2);
  POINT origin{0, 0};
  ClientToScreen(W(), &origin);
  struct {
    const char* what;
    PLazyNode node;
    RECT expected;  // client coordinates
  } const cases[] = {
      {"the first row, half shown", row(0), {0, 0, width, h - h / 2}},
      {"the third row", row(2), {0, 2 * h - h / 2, width, 3 * h - h / 2}},
      {"a row below the client area", row(59), {}},
      {"the child of a collapsed row", tree_->Core().GetFirstChild(row(3)), {}},
  };
  for (const auto& c : cases) {
    RECT expected = c.expected;
    // EqualRect compares coordinates, so an empty rectangle moved by the origin would no longer
    // equal the all-zero one expected for a cell that is not shown.
    if (!IsRectEmpty(&expected)) OffsetRect(&expected, origin.x, origin.y);
    const RECT r = host.AccessibleCellRect(c.node, ColumnNone);
    EXPECT_TRUE(EqualRect(&r, &expected)) << c.what << ": " << r.left << ", " << r.top << ", " << r.right << ", "
                                          << r.bottom;
  }
  factory.UnRegisterAccessibleProvider(provider.get());
}

// ---------------------------------------------------------------------------
// Automatic scrolling

TEST_F(TreeScrollWindow, ARubberBandBelowTheClientScrollsOnEachTimerTick) {
  auto& options = tree_->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toMultiSelect);
  options.SetAutoOptions(options.AutoOptions() + toAutoScroll);
  // Enough rows that two ticks cannot reach the end, where the second step would be cut short.
  tree_->SetRootNodeCount(1000);
  Settle();
  const int h = ClientHeight();
  // A press right of the labels starts the band.
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 5));
  ASSERT_TRUE(tree_->RubberBandActive());
  // The mouse in the middle: no scrolling is armed.
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, h / 2));
  EXPECT_TRUE(tree_->ScrollDirections().Empty());
  EXPECT_FALSE(tree_->Core().HasState(tsScrollPending));
  // Over the labels, two pixels below the client area.
  POINT below{20, h + 1};
  ClientToScreen(W(), &below);
  // The message below and the real pointer must name the same place: the message arms the
  // scrolling, the timer then measures from the pointer.
  ASSERT_TRUE(PointerTo(below));
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, h + 1));
  EXPECT_EQ(tree_->ScrollDirections(), TScrollDirections{sdDown});
  EXPECT_TRUE(tree_->Core().HasState(tsScrollPending));
  // Arming alone moves nothing; the first timer tick does.
  EXPECT_EQ(tree_->OffsetY(), 0);
  // The first tick switches to scrolling and moves by the distance times
  // the increment; the band follows and selects the rows it now covers.
  SendMessageW(W(), WM_TIMER, TBaseLazyTree::AutoScrollTimer, 0);
  EXPECT_TRUE(tree_->Core().HasState(tsScrolling));
  EXPECT_FALSE(tree_->Core().HasState(tsScrollPending));
  const int64_t first = tree_->OffsetY();
  // The last client line is h - 1, so h + 1 lies two pixels beyond it. With an increment of 20 the
  // offset would become -40.
  EXPECT_EQ(first, -2 * tree_->ScrollBarOptions.VerticalIncrement);
  SendMessageW(W(), WM_TIMER, TBaseLazyTree::AutoScrollTimer, 0);
  // The pointer has not moved, so the second tick adds an equal step.
  EXPECT_EQ(tree_->OffsetY(), 2 * first);
  // The offset is negative, so subtracting it gives the depth of content down to the client's
  // lower edge. With h = 300, offset -80 and rows of 20 that is 380 / 20 = 19 rows, and the check
  // below accepts 18 or more.
  const int64_t rowsCovered = (h - tree_->OffsetY()) / tree_->Tree().DefaultNodeHeight();
  EXPECT_GE(tree_->Core().SelectedCount(), static_cast<uint32_t>(rowsCovered) - 1);
  // Releasing the button ends it; later ticks do nothing.
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(20, h + 1));
  EXPECT_FALSE(tree_->Core().HasState(tsScrolling));
  const int64_t after = tree_->OffsetY();
  // Stands for a timer message that was still queued when the button went up.
  SendMessageW(W(), WM_TIMER, TBaseLazyTree::AutoScrollTimer, 0);
  EXPECT_EQ(tree_->OffsetY(), after);
}

TEST_F(TreeScrollWindow, AutomaticScrollingStopsAtTheEnd) {
  auto& options = tree_->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toMultiSelect);
  options.SetAutoOptions(options.AutoOptions() + toAutoScroll);
  tree_->SetRootNodeCount(40);
  Settle();
  const int h = ClientHeight();
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 5));
  POINT below{300, h + 30};
  ClientToScreen(W(), &below);
  ASSERT_TRUE(PointerTo(below));
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, h + 30));
  // The sum of the two states means "either is set". The limit of 20 ticks makes a tree that does
  // not stop fail the checks below instead of hanging the test.
  for (int i = 0; i < 20 && tree_->Core().HasState(tsScrolling) + tree_->Core().HasState(tsScrollPending); ++i)
    SendMessageW(W(), WM_TIMER, TBaseLazyTree::AutoScrollTimer, 0);
  // The lowest offset puts the end of the content at the client's lower edge: 300 pixels of client
  // and 800 of content give -500.
  EXPECT_EQ(tree_->OffsetY(), h - tree_->RangeY());
  EXPECT_FALSE(tree_->Core().HasState(tsScrolling));
  EXPECT_TRUE(tree_->ScrollDirections().Empty());
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(300, h + 30));
}

// ---------------------------------------------------------------------------
// Styled scroll bars

namespace {
// Gives the bar in screen coordinates, and on request the full record with the thumb's position.
// The record is zeroed first, so a failed query yields an empty rectangle.
RECT NativeBar(HWND w, LONG object, SCROLLBARINFO* out = nullptr) {
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof(sbi);
  GetScrollBarInfo(w, object, &sbi);
  if (out) *out = sbi;
  return sbi.rcScrollBar;
}
RECT ScreenRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

TEST_F(TreeScrollWindow, StyledBarsLieOverTheNativeOnesAndBelowTheHeader) {
  tree_->Header().SetHeight(24);
  tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
  tree_->SetRootNodeCount(1000);
  tree_->SetStyledScrollBars(true);
  Settle();
  TLTStyledScrollBarsHook* hook = tree_->StyledScrollBars();
  ASSERT_NE(hook, nullptr);
  // Only a vertical bar: one window shown, the other hidden.
  HWND vw = hook->BarWindow(true), hw = hook->BarWindow(false);
  ASSERT_TRUE(vw && hw);
  EXPECT_TRUE(IsWindowVisible(vw));
  EXPECT_FALSE(IsWindowVisible(hw));
  EXPECT_TRUE(SameRect(ScreenRect(vw), NativeBar(W(), OBJID_VSCROLL)));
  POINT clientTop{0, 0};
  ClientToScreen(W(), &clientTop);
  EXPECT_GE(ScreenRect(vw).top, clientTop.y);  // the header keeps its row
  // HTTRANSPARENT passes the mouse on to the window beneath in the same thread, so the overlay
  // takes no clicks and the tree gets them as messages for its own scroll bar.
  EXPECT_EQ(SendMessageW(vw, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  // A resize keeps them in place.
  form_->SetBounds(0, 0, 400, 300);
  Settle();
  EXPECT_TRUE(SameRect(ScreenRect(vw), NativeBar(W(), OBJID_VSCROLL)));
  tree_->SetStyledScrollBars(false);
  // The handle was copied earlier, so this check does not need the hook after the styled bars are
  // switched off.
  EXPECT_FALSE(IsWindow(vw));
}

TEST_F(TreeScrollWindow, DraggingTheStyledThumbScrollsTheTreeToItsEnd) {
  tree_->SetRootNodeCount(1000);
  tree_->SetStyledScrollBars(true);
  Settle();
  TLTStyledScrollBarsHook* hook = tree_->StyledScrollBars();
  SCROLLBARINFO sbi;
  RECT bar = NativeBar(W(), OBJID_VSCROLL, &sbi);
  // Hot look over the down button.
  const POINT down{(bar.left + bar.right) / 2, bar.bottom - 3};
  SendMessageW(W(), WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(down.x, down.y));
  EXPECT_EQ(hook->VertBar().DownButtonState, tsArrowBtnDownHot);
  EXPECT_EQ(hook->VertBar().SliderState, tsThumbBtnVertNormal);
  // Press on the thumb.
  const POINT thumb{(bar.left + bar.right) / 2, bar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2};
  // The thumb's edges are measured from the bar's top, hence the added bar.top: a bar at 100 with
  // a thumb from 17 to 37 is pressed at 127. Non-client messages carry screen coordinates.
  SendMessageW(W(), WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(thumb.x, thumb.y));
  ASSERT_TRUE(hook->ThumbDragging());
  EXPECT_EQ(hook->VertBar().SliderState, tsThumbBtnVertPressed);
  EXPECT_EQ(GetCapture(), W());
  // Half the track: about half the content.
  const TTreeRect& track = hook->VertBar().SliderTrackRect;
  const int trackLength = static_cast<int>(track.Bottom - track.Top);
  POINT c{thumb.x, thumb.y};
  // With the capture held, the drag goes on as WM_MOUSEMOVE, whose coordinates are relative to the
  // client area, unlike those of the press.
  ScreenToClient(W(), &c);
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y + trackLength / 2));
  Settle();
  // The share of the content scrolled past the top. The wide bounds allow for the length of the
  // thumb and the page, which keep half the track from being exactly half the content.
  const double half = static_cast<double>(-tree_->OffsetY()) / tree_->RangeY();
  EXPECT_GT(half, 0.4);
  EXPECT_LT(half, 0.6);
  // The rest of the track and beyond: the end, the last row in view.
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y + trackLength + 50));
  Settle();
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(W(), SB_VERT, &si);
  // The highest position a scroll bar can reach is nMax - nPage + 1: a range up to 999 with a page
  // of 100 ends at 900.
  EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1);
  EXPECT_EQ(tree_->OffsetY(), ClientHeight() - tree_->RangeY());
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y + trackLength + 50));
  Settle();
  EXPECT_FALSE(hook->ThumbDragging());
  EXPECT_NE(GetCapture(), W());
  EXPECT_EQ(hook->VertBar().SliderState, tsThumbBtnVertNormal);
  // Letting go must leave the content where the drag put it.
  EXPECT_EQ(tree_->OffsetY(), ClientHeight() - tree_->RangeY());
}

TEST_F(TreeScrollWindow, AClickOnADisabledStyledBarShowsDisabledArrowsAndDragsNothing) {
  // Two rows fit into the client area, so there is nothing to scroll; this option keeps the bar on
  // show, disabled.
  tree_->ScrollBarOptions.SetAlwaysVisible(true);
  tree_->SetRootNodeCount(2);
  tree_->SetStyledScrollBars(true);
  tree_->UpdateScrollBars(true);
  Settle();
  TLTStyledScrollBarsHook* hook = tree_->StyledScrollBars();
  ASSERT_TRUE(hook->VertBar().Visible);
  ASSERT_FALSE(hook->VertBar().Enabled);
  RECT bar = NativeBar(W(), OBJID_VSCROLL);
  const POINT mid{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
  // Posted, not sent, so the press comes through the message queue while Settle pumps.
  PostMessageW(W(), WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(mid.x, mid.y));
  Settle();
  EXPECT_FALSE(hook->ThumbDragging());
  EXPECT_EQ(hook->VertBar().UpButtonState, tsArrowBtnUpDisabled);
  EXPECT_EQ(hook->VertBar().DownButtonState, tsArrowBtnDownDisabled);
  EXPECT_EQ(tree_->OffsetY(), 0);
}
