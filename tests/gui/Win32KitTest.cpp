// The small Win32 helpers the toolkit shares: the capture loop, window
// class registration, the COM base and the GDI owners and guards.
#include <gtest/gtest.h>

#include <vector>

#include "gui/CaptureLoop.h"
#include "gui/ComObject.h"
#include "gui/GdiGuards.h"
#include "gui/WindowClass.h"
#include "rtl/SysUtils.h"

namespace {

// Runs capture and drag loops over messages posted to a hidden window, then compares what the
// callbacks saw, what the window procedure counted and what is still queued. All of it shares the
// thread's one queue, so the window drains that queue when it is made and when it is destroyed,
// and the callbacks compare window handles before they record a message. The later tests register
// window classes, count COM references through two interfaces, and copy raw GDI handles out of
// their owners to ask the system afterwards which objects still exist.
constexpr UINT kMarkEnd = WM_APP + 9;

// Handles what earlier tests left in the queue (paints included).
void Drain() {
  // The count is bounded because PM_REMOVE does not take a WM_PAINT off the queue: a window that
  // never validates its area would be handed the same paint for ever.
  MSG m;
  for (int i = 0; i < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&m);
}

// A hidden window of its own class that posts kMarkEnd when it receives a
// key press, so that the loop's next messages show what dispatching did.
class TCaptureWindow {
 public:
  // The capture is taken before the queue is drained, so messages that creation or capture cause
  // are gone before a test posts its own. A loop without a While condition ends as soon as the
  // capture is lost, hence SetCapture here.
  TCaptureWindow() {
    RegisterWindowClass({.Name = L"KovCaptureLoopTest", .Proc = Proc});
    wnd_ = CreateWindowExW(0, L"KovCaptureLoopTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    SetCapture(wnd_);
    Drain();
  }
  // A test may have given up the capture already, or it may belong to another window by now; it is
  // released only while it is still this window's.
  ~TCaptureWindow() {
    if (GetCapture() == wnd_) ReleaseCapture();
    DestroyWindow(wnd_);
    Drain();
  }
  HWND Handle() const { return wnd_; }
  // Static because Proc gets no object to count in. The count runs on from one window to the next,
  // so a test that reads it sets it to 0 before posting.
  static inline int Dispatched = 0;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Counts key presses and WM_APP to WM_APP + 8; kMarkEnd itself, WM_APP + 9, stays out of the
    // count.
    if (msg == WM_KEYDOWN || (msg >= WM_APP && msg < kMarkEnd)) ++Dispatched;
    // Posted rather than sent: it queues up behind a WM_CHAR that translation posted before this
    // dispatch, which gives the order the Translate test expects.
    if (msg == WM_KEYDOWN) PostMessageW(w, kMarkEnd, 0, 0);
    return DefWindowProcW(w, msg, wp, lp);
  }
  HWND wnd_;
};

TEST(CaptureLoop, StepDecidesWhatIsDispatchedAndWhereTheLoopEnds) {
  TCaptureWindow w;
  ASSERT_EQ(GetCapture(), w.Handle());
  TCaptureWindow::Dispatched = 0;
  for (UINT m : std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 4}) PostMessageW(w.Handle(), m, 0, 0);
  std::vector<UINT> seen;
  RunCaptureLoop(w.Handle(), [&](const MSG& msg) {
    // Messages of other windows on this thread may turn up in the loop; they are passed on
    // unrecorded, so that they cannot upset the expected lists.
    if (msg.hwnd != w.Handle()) return TCaptureStep::Dispatch;
    seen.push_back(msg.message);
    if (msg.message == WM_APP + 2) return TCaptureStep::Skip;
    if (msg.message == WM_APP + 3) return TCaptureStep::End;
    return TCaptureStep::Dispatch;
  });
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
  // Only WM_APP + 1 reaches Proc: WM_APP + 2 was skipped, and WM_APP + 3 ended the loop without
  // being dispatched.
  EXPECT_EQ(TCaptureWindow::Dispatched, 1);
  MSG rest;
  ASSERT_TRUE(PeekMessageW(&rest, w.Handle(), 0, 0, PM_REMOVE));
  EXPECT_EQ(rest.message, WM_APP + 4u);  // what follows the end stays queued
}

TEST(CaptureLoop, LosingTheCaptureEndsTheLoop) {
  TCaptureWindow w;
  PostMessageW(w.Handle(), WM_APP + 1, 0, 0);
  PostMessageW(w.Handle(), WM_APP + 2, 0, 0);
  int steps = 0;
  RunCaptureLoop(w.Handle(), [&](const MSG&) {
    ++steps;
    // The capture goes during the first step, while WM_APP + 2 is still queued. A loop that
    // checked the capture too late would call the step a second time.
    ReleaseCapture();
    return TCaptureStep::Skip;
  });
  EXPECT_EQ(steps, 1);
}

TEST(CaptureLoop, AQuitEndsTheLoopAndIsPostedAgain) {
  // Both ways of waiting for a message have to notice the quit, so the test runs once with each.
  for (bool block : {false, true}) {
    TCaptureWindow w;
    PostQuitMessage(7);
    int steps = 0;
    // The comma expression adds 1 for a message of this window and then returns Dispatch; messages
    // of other windows leave the count at 0.
    RunCaptureLoop(
        w.Handle(), [&](const MSG& msg) { return steps += msg.hwnd == w.Handle(), TCaptureStep::Dispatch; },
        {.BlockInGetMessage = block});
    EXPECT_EQ(steps, 0) << block;
    MSG quit;
    // The filter picks out the quit alone and removes it, so that it cannot end a later loop. The
    // exit code 7 must have survived the posting again.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << block;
    EXPECT_EQ(quit.wParam, 7u) << block;
  }
}

// Look sees each message while it is still queued: End leaves it there for
// the loop outside, the others are taken and go to Step. While, not the
// capture, decides how long such a loop runs; how it ended is returned.
TEST(CaptureLoop, LookingBeforeTakingLeavesTheEndingMessageQueued) {
  TCaptureWindow w;
  // Given up on purpose: were the loop still to depend on the capture, it would end before looking
  // at the first message.
  ReleaseCapture();
  for (UINT m : {WM_APP + 1, WM_APP + 2, WM_APP + 3}) PostMessageW(w.Handle(), m, 0, 0);
  std::vector<UINT> looked, stepped;
  TCaptureLoopPolicy policy;
  policy.While = [] { return true; };
  policy.Look = [&](const MSG& msg) {
    if (msg.hwnd != w.Handle()) return TCaptureStep::Dispatch;
    looked.push_back(msg.message);
    // End from Look means that WM_APP + 3 is neither removed nor handed to step, so it appears in
    // looked but not in stepped.
    return msg.message == WM_APP + 3 ? TCaptureStep::End : TCaptureStep::Dispatch;
  };
  auto step = [&](const MSG& msg) {
    if (msg.hwnd == w.Handle()) stepped.push_back(msg.message);
    return TCaptureStep::Skip;
  };
  EXPECT_EQ(RunCaptureLoop(w.Handle(), step, policy), TCaptureLoopEnd::Step);
  EXPECT_EQ(looked, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
  EXPECT_EQ(stepped, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
  MSG rest;
  ASSERT_TRUE(PeekMessageW(&rest, w.Handle(), 0, 0, PM_REMOVE));
  EXPECT_EQ(rest.message, WM_APP + 3u);

  // A quit ends the loop as such and is posted again.
  PostQuitMessage(3);
  EXPECT_EQ(RunCaptureLoop(w.Handle(), step, policy), TCaptureLoopEnd::Quit);
  MSG quit;
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 3u);

  // When While no longer holds, nothing more is taken.
  PostMessageW(w.Handle(), WM_APP + 1, 0, 0);
  // The condition is asked before a message is taken, so WM_APP + 1 must still be in the queue
  // after the loop returns.
  policy.While = [] { return false; };
  EXPECT_EQ(RunCaptureLoop(w.Handle(), step, policy), TCaptureLoopEnd::Stopped);
  ASSERT_TRUE(PeekMessageW(&rest, w.Handle(), 0, 0, PM_REMOVE));
  EXPECT_EQ(rest.message, WM_APP + 1u);
}

// With Translate a dispatched key press gives its character before the
// window's answer; without, no character comes.
TEST(CaptureLoop, TranslatePolicyMakesCharactersOfDispatchedKeys) {
  for (bool translate : {false, true}) {
    TCaptureWindow w;
    // The lParam is built like that of a real press: repeat count 1 in the low word, scan code
    // from bit 16 up. On a US layout A has scan code 0x1E, which gives 0x1E0001.
    PostMessageW(w.Handle(), WM_KEYDOWN, 'A', static_cast<LPARAM>(MapVirtualKeyW('A', MAPVK_VK_TO_VSC)) << 16 | 1);
    std::vector<UINT> seen;
    RunCaptureLoop(
        w.Handle(),
        [&](const MSG& msg) {
          if (msg.hwnd == w.Handle()) seen.push_back(msg.message);
          // Proc posts kMarkEnd while the key press is dispatched, so the loop ends by itself
          // whether or not a character came in between.
          return msg.message == kMarkEnd ? TCaptureStep::End : TCaptureStep::Dispatch;
        },
        {.BlockInGetMessage = translate, .Translate = translate});
    const std::vector<UINT> expected =
        translate ? std::vector<UINT>{WM_KEYDOWN, WM_CHAR, kMarkEnd} : std::vector<UINT>{WM_KEYDOWN, kMarkEnd};
    EXPECT_EQ(seen, expected) << translate;
  }
}

// The mouse buttons of a drag: right and middle are swallowed, the left
// release accepts, a left press cancels; other messages go to Other.
TEST(DragCapture, LeftButtonEndsTheDragAndOnlyItsReleaseAccepts) {
  struct TCase {
    UINT Ending;
    bool Accepted;
  };
  for (const TCase c : {TCase{WM_LBUTTONUP, true}, TCase{WM_LBUTTONDOWN, false}, TCase{WM_LBUTTONDBLCLK, false}}) {
    TCaptureWindow w;
    TCaptureWindow::Dispatched = 0;
    // WM_APP + 2 lies behind the ending message. A loop that ran on past the end would show it in
    // the other list and raise the dispatch count to 2.
    for (UINT m : std::vector<UINT>{WM_RBUTTONDOWN, WM_MBUTTONUP, WM_APP + 1, c.Ending, WM_APP + 2})
      PostMessageW(w.Handle(), m, 0, 0);
    std::vector<UINT> other;
    TDragCapture drag;
    drag.Other = [&](const MSG& msg) {
      if (msg.hwnd == w.Handle()) other.push_back(msg.message);
      return TCaptureStep::Dispatch;
    };
    const TDragCaptureResult r = RunDragCapture(w.Handle(), POINT{0, 0}, drag);
    EXPECT_EQ(r.Accepted, c.Accepted) << c.Ending;
    EXPECT_EQ(other, std::vector<UINT>{WM_APP + 1}) << c.Ending;
    // The one dispatched message is WM_APP + 1, let through by Other.
    EXPECT_EQ(TCaptureWindow::Dispatched, 1) << c.Ending;
  }
}

TEST(DragCapture, MovesReportNewPositionsOnlyUnlessEveryMoveIsAsked) {
  for (bool every : {false, true}) {
    TCaptureWindow w;
    POINT cursor;
    GetCursorPos(&cursor);
    // Posted moves carry the cursor position of their posting.
    PostMessageW(w.Handle(), WM_MOUSEMOVE, 0, 0);
    PostMessageW(w.Handle(), WM_MOUSEMOVE, 0, 0);
    PostMessageW(w.Handle(), WM_LBUTTONUP, 0, 0);
    int moves = 0;
    TDragCapture drag;
    drag.EveryMove = every;
    drag.Moved = [&](POINT) { ++moves; };
    // The drag starts 1000 pixels to the right of the cursor, so the first posted move is a new
    // position and the second, at the same place, is not. That makes one report by default and at
    // least two with EveryMove.
    RunDragCapture(w.Handle(), POINT{cursor.x + 1000, cursor.y}, drag);
    // (Taking the capture may add a move of its own at the same place.)
    if (every)
      EXPECT_GE(moves, 2);
    else
      EXPECT_EQ(moves, 1);
  }
}

// The two procedures act alike; the class test asks only which of them the class was registered
// with.
LRESULT CALLBACK FirstProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
LRESULT CALLBACK SecondProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Gives null when no class of that name is registered for this module. GetClassInfoExW needs
// cbSize filled in beforehand.
WNDPROC RegisteredProc(const wchar_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  return GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc) ? wc.lpfnWndProc : nullptr;
}

TEST(WindowClass, ARegisteredClassIsKeptUnlessItMayBeReplaced) {
  const wchar_t* name = L"KovWindowClassTest";
  RegisterWindowClass({.Name = name, .Proc = FirstProc});
  // Registering a known name again with another procedure neither raises nor changes the class;
  // that takes ReplaceOther, as below.
  RegisterWindowClass({.Name = name, .Proc = SecondProc});
  EXPECT_EQ(RegisteredProc(name), &FirstProc);
  RegisterWindowClass({.Name = name, .Proc = SecondProc, .ReplaceOther = true});
  EXPECT_EQ(RegisteredProc(name), &SecondProc);
  // Without this a repeated run in the same process would find SecondProc registered and fail its
  // first expectation.
  UnregisterClassW(name, GetModuleHandleW(nullptr));
}

TEST(WindowClass, AFailedRegistrationRaises) {
  // A class named by a string atom that was never made cannot be registered.
  EXPECT_THROW(RegisterWindowClass({.Name = MAKEINTATOM(0xFFFE)}), EOSError);
}

// Both interfaces derive from IUnknown, so the object has two different interface addresses but
// one reference count. The flag lives outside the object, because it is read after the destructor
// has set it.
class TTwoFaces : public TComObject<IDropSource, IEnumUnknown> {
 public:
  explicit TTwoFaces(bool* freed) : freed_(freed) {}
  ~TTwoFaces() override { *freed_ = true; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // The casts matter: each moves the pointer to the part of the object that holds that
    // interface's method table. An uncast this would send callers of IEnumUnknown to the wrong
    // methods.
    return QueryFrom(riid, out,
                     {{&IID_IDropSource, static_cast<IDropSource*>(this)},
                      {&IID_IEnumUnknown, static_cast<IEnumUnknown*>(this)}});
  }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Next(ULONG, IUnknown**, ULONG*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown**) override { return E_NOTIMPL; }

 private:
  bool* freed_;
};

TEST(ComObject, AnswersItsInterfacesCountsReferencesAndFreesItself) {
  bool freed = false;
  auto* o = new TTwoFaces(&freed);
  void* p = nullptr;
  ASSERT_EQ(o->QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(p, static_cast<IDropSource*>(o));
  ASSERT_EQ(o->QueryInterface(IID_IEnumUnknown, &p), S_OK);
  EXPECT_EQ(p, static_cast<IEnumUnknown*>(o));
  // Set to something other than null, so that the check below proves the failed query cleared it.
  p = o;
  EXPECT_EQ(o->QueryInterface(IID_IDataObject, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(o->QueryInterface(IID_IDropSource, nullptr), E_POINTER);
  // One reference from creation, two from the answered queries.
  EXPECT_EQ(static_cast<IEnumUnknown*>(o)->Release(), 2u);
  EXPECT_EQ(static_cast<IDropSource*>(o)->Release(), 1u);
  EXPECT_FALSE(freed);
  EXPECT_EQ(o->Release(), 0u);
  EXPECT_TRUE(freed);
}

TEST(GdiGuards, SelectedObjectIsPutBackAndFillColoursTheRectangle) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 4;
  // A negative height makes the bitmap top-down, so pixel (x, y) is px[y * 4 + x].
  bi.bmiHeader.biHeight = -4;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bmp);
  HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  const HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
  {
    TSelectedObject selected(dc, font);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    // Selecting null must change nothing, and ending this guard, which happens before the other
    // one ends, must not disturb the font either.
    TSelectedObject nothing(dc, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
  // The right and bottom edges are outside the rectangle: columns and rows 1 and 2 are filled, 0
  // and 3 keep the zeros of a new DIB section.
  FillSolidRect(dc, RECT{1, 1, 3, 3}, RGB(10, 20, 30));
  const auto* px = static_cast<const uint32_t*>(bits);
  // The mask drops the top byte, which holds no colour in a 32-bit DIB.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[1 * 4 + 1] & 0xFFFFFF, 0x0A141Eu);  // BGR in memory
  EXPECT_EQ(px[2 * 4 + 2] & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(px[3 * 4 + 3] & 0xFFFFFF, 0u);
  {
    TScreenDC screen;
    EXPECT_NE(screen.Handle(), nullptr);
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bmp);
  DeleteDC(dc);
}

// A GDI object handle is alive while the system still knows its type.
bool Alive(HGDIOBJ h) { return GetObjectType(h) != 0; }

TEST(GdiGuards, OwnersFreeTheirObjectAtTheEndAndMoveOwnership) {
  HBRUSH kept = nullptr;
  HPEN moved = nullptr;
  HRGN region = nullptr;
  {
    TOwnedBrush brush = SolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(Alive(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    TOwnedBrush released = SolidBrush(RGB(4, 5, 6));
    // From here on the test owns this brush: it must outlive the scope and is deleted by hand at
    // the end.
    kept = released.Release();
    EXPECT_EQ(released.Handle(), nullptr);
    TOwnedPen first = SolidPen(1, RGB(7, 8, 9));
    moved = first;
    // The moved-from owner holds null, so the pen is deleted once, by second.
    TOwnedPen second = std::move(first);
    EXPECT_EQ(first.Handle(), nullptr);
    EXPECT_EQ(second.Handle(), moved);
    TOwnedRegion r = RectRegion(RECT{0, 0, 5, 5});
    region = r;
    // Release takes the new region out of its temporary owner, which would otherwise delete it at
    // the end of this statement.
    r.Reset(EmptyRegion().Release());  // the first region goes at once
    EXPECT_FALSE(Alive(region));
    region = r;
    HBRUSH brushHandle = brush;
    // The new brush is made before the old one is freed, so it cannot be given the old handle
    // value and make that look alive.
    brush = SolidBrush(RGB(0, 0, 0));  // assigning frees the one held before
    EXPECT_FALSE(Alive(brushHandle));
  }
  EXPECT_TRUE(Alive(kept));
  EXPECT_FALSE(Alive(moved));
  EXPECT_FALSE(Alive(region));
  DeleteObject(kept);
}

TEST(GdiGuards, DeviceContextsAreGivenBackAndTheirStateRestored) {
  HDC memory = nullptr;
  {
    TMemoryDC dc;
    memory = dc;
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
    // The order of declaration counts: selected ends first and takes the bitmap out of dc, then
    // the bitmap is deleted, then dc.
    const TOwnedBitmap bitmap(CreateCompatibleBitmap(dc, 8, 8));
    TSelectedObject selected(dc, bitmap);
    {
      TSavedDC saved(dc);
      SetTextColor(dc, RGB(1, 2, 3));
      SetBkMode(dc, TRANSPARENT);
    }
    // Black text on an opaque background is what a new device context starts with, so both changes
    // have been undone.
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
  }
  EXPECT_EQ(GetObjectType(memory), 0u);
  const TWindowDC screen(nullptr);
  EXPECT_EQ(GetObjectType(screen), static_cast<DWORD>(OBJ_DC));
}

TEST(GdiGuards, ClipRegionIsPutBackAsItWasOrTakenAwayWhereThereWasNone) {
  TMemoryDC dc;
  const TOwnedBitmap bitmap(CreateCompatibleBitmap(TScreenDC(), 20, 20));
  TSelectedObject selected(dc, bitmap);
  auto clipBox = [&] {
    RECT r{};
    GetClipBox(dc, &r);
    return r;
  };
  // GetClipRgn returns 1 where a clip region is set and 0 where none is. It copies into a region
  // that must already exist, so a temporary one serves.
  auto hasClip = [&] { return GetClipRgn(dc, EmptyRegion()) == 1; };
  ASSERT_FALSE(hasClip());
  {
    TClipRegion clip(dc, RectRegion(2, 3, 6, 7));
    EXPECT_TRUE(hasClip());
    EXPECT_EQ(clipBox().left, 2);
    EXPECT_EQ(clipBox().bottom, 7);
  }
  EXPECT_FALSE(hasClip());
  SelectClipRgn(dc, RectRegion(1, 1, 10, 10));
  {
    // Without a region the guard leaves the clip as it is and only remembers it, so that the
    // narrowing below can be undone.
    TClipRegion clip(dc);
    IntersectClipRect(dc, 4, 4, 5, 5);
    EXPECT_EQ(clipBox().left, 4);
    // Null takes the clipping away altogether. On leaving, this guard puts back the narrowed clip
    // and then the outer one puts back 1 to 10.
    TClipRegion none(dc, nullptr);
    EXPECT_FALSE(hasClip());
  }
  EXPECT_TRUE(hasClip());
  EXPECT_EQ(clipBox().left, 1);
  EXPECT_EQ(clipBox().right, 10);
}

}  // namespace
