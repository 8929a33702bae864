#include <gtest/gtest.h>

#include <cwchar>
#include <stdexcept>
#include <thread>

#include "gui/Controls.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "gui/GuiTestUtil.h"
#include "gui/RealPointer.h"
#include "gui/ScreenCopy.h"
#include "rtl/WinClasses.h"

using namespace guitest;

namespace {

struct TTracked : TComponent {
  TTracked(TComponent* owner, std::vector<String>* log, String name) : TComponent(owner), log_(log) {
    SetName(name);
  }
  ~TTracked() override { log_->push_back(L"free " + Name()); }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) log_->push_back(Name() + L" heard " + c->Name());
  }
  std::vector<String>* log_;
};

}  // namespace

TEST(Component, OwnerFreesOwnedLastFirstAndPeersHearOfRemoval) {
  std::vector<String> log;
  auto* root = new TTracked(nullptr, &log, L"root");
  auto* a = new TTracked(root, &log, L"a");
  new TTracked(root, &log, L"b");
  auto* outside = new TTracked(nullptr, &log, L"outside");
  a->FreeNotification(outside);
  EXPECT_EQ(root->FindComponent(L"B")->Name(), L"b");  // names compare without case
  EXPECT_THROW(new TTracked(root, &log, L"A"), EInvalidOperation);
  log.clear();
  delete root;
  // The owner's own destructor runs first, then b is freed before a, and the
  // outside component hears of a's end.
  std::vector<String> expected{L"free root", L"free b", L"free a", L"outside heard a"};
  EXPECT_EQ(log, expected);
  log.clear();
  delete outside;
  EXPECT_EQ(log, std::vector<String>{L"free outside"});
}

TEST(Component, RemovingAComponentTellsTheOwnersTree) {
  std::vector<String> log;
  TTracked root(nullptr, &log, L"root");
  new TTracked(&root, &log, L"peer");
  auto* gone = new TTracked(&root, &log, L"gone");
  log.clear();
  delete gone;
  EXPECT_NE(std::find(log.begin(), log.end(), L"root heard gone"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), L"peer heard gone"), log.end());
}

namespace {

class TRedBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int Paints = 0;
  std::vector<UINT> Notes;

 protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect({0, 0, Width() / 2, Height()});
  }
  void WndProc(TMessage& m) override {
    if (m.Msg >= CM_BASE && m.Msg < CM_BASE + 0x100) Notes.push_back(m.Msg);
    TCustomControl::WndProc(m);
  }
};

// A control of the form's, put on `parent`.
template <class T>
T* PutOn(TTestForm<>& f, TWinControl* parent) {
  auto* c = new T(f.get());
  c->SetParent(parent);
  return c;
}

}  // namespace

TEST(Control, PaintsIntoAMemoryBitmapThroughItsCanvas) {
  TTestForm<> f;
  auto* box = new TRedBox(f.get());
  box->SetParent(f.get());
  box->SetBounds(10, 10, 40, 20);
  box->SetColor(clWhite);
  auto bmp = Paint(box);
  // The box paints its left half red over its white colour.
  const int middle = box->Height() / 2;
  EXPECT_EQ(PixelOf(bmp.get(), box->Width() / 4, middle), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), box->Width() * 3 / 4, middle), RGB(255, 255, 255));
  EXPECT_GE(box->Paints, 1);
}

namespace {

// Fills its client in one colour and notes the part it was given to paint.
class TColourBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TColor Ink = clWhite;
  RECT Given{};

 protected:
  void Paint() override {
    GetClipBox(Canvas()->Handle(), &Given);
    Canvas()->Brush()->SetColor(Ink);
    Canvas()->FillRect(ClientRect());
  }
};

}  // namespace

// Double-buffered, a control paints its invalidated part alone, through a
// buffer of that part's size, and the part lands where it belongs.
TEST(Control, ADoubleBufferedControlRepaintsOnlyItsInvalidatedPartInItsPlace) {
  TTestForm<> f;
  auto* box = new TColourBox(f.get());
  box->SetParent(f.get());
  box->SetBounds(10, 10, 80, 40);
  box->DoubleBuffered = true;
  f->Show();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(box->Handle()) && !GetUpdateRect(box->Handle(), nullptr, FALSE); }));
  POINT origin{0, 0};
  ClientToScreen(box->Handle(), &origin);
  const RECT onScreen{origin.x, origin.y, origin.x + 80, origin.y + 40};
  constexpr uint32_t red = 0xFF0000, white = 0xFFFFFF;
  // The first paint on the screen, all white, before the repaint.
  ASSERT_TRUE(PumpUntilScreenShows(onScreen, [&](const TScreenCopy& shot) {
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x)
        if (shot.Pixel(x, y) != white) return false;
    return true;
  }));
  box->Ink = clRed;
  const RECT part{50, 5, 75, 30};
  InvalidateRect(box->Handle(), &part, FALSE);
  UpdateWindow(box->Handle());
  EXPECT_TRUE(EqualRect(&box->Given, &part)) << box->Given.left << "," << box->Given.top << " - " << box->Given.right
                                              << "," << box->Given.bottom;
  // The repaint on the screen: red where the part begins, then all of it as
  // it shows.
  PumpUntilScreenShows(onScreen, [&](const TScreenCopy& shot) { return shot.Pixel(50, 5) == red; });
  const TScreenCopy shot(onScreen);
  EXPECT_EQ(shot.Pixel(50, 5), red);
  EXPECT_EQ(shot.Pixel(74, 29), red);
  EXPECT_EQ(shot.Pixel(49, 15), white);
  EXPECT_EQ(shot.Pixel(60, 4), white);
  EXPECT_EQ(shot.Pixel(75, 15), white);
  EXPECT_EQ(shot.Pixel(60, 30), white);
  EXPECT_EQ(shot.Pixel(20, 15), white);
}

TEST(Control, FontAndColourChangesReachChildrenThatFollowTheirParent) {
  TTestForm<> f;
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  auto* follower = new TRedBox(f.get());
  follower->SetParent(panel);
  auto* own = new TRedBox(f.get());
  own->SetParent(panel);
  own->Font()->SetName(L"Courier New");
  EXPECT_FALSE(own->ParentFont());
  follower->Notes.clear();
  panel->Font()->SetHeight(-20);
  EXPECT_EQ(follower->Font()->Height(), -20);
  EXPECT_TRUE(follower->ParentFont());
  EXPECT_NE(own->Font()->Height(), -20);
  EXPECT_NE(std::find(follower->Notes.begin(), follower->Notes.end(), CM_FONTCHANGED), follower->Notes.end());
  panel->SetColor(clYellow);
  EXPECT_EQ(follower->Color(), clYellow);
}

// A reading order set on the form or on a panel reaches every control that
// follows its parent, however deep, and the windows' styles; a control with
// an order of its own keeps it until it follows its parent again.
TEST(Control, AReadingOrderReachesTheControlsThatFollowTheirParent) {
  const struct {
    const char* source;
    bool form;
  } rows[] = {{"set on the form", true}, {"set on a panel", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    TTestForm<> f;
    auto* panel = PutOn<TPanel>(f, f.get());
    TWinControl* source = row.form ? static_cast<TWinControl*>(f.get()) : panel;
    auto* follower = PutOn<TRedBox>(f, panel);
    auto* inner = PutOn<TPanel>(f, panel);
    auto* deep = PutOn<TRedBox>(f, inner);
    auto* windowed = PutOn<TPanel>(f, panel);
    // Own orders: `own` follows its parent again in right to left, `ownLater`
    // in reading only; `ownWindowed` keeps its own.
    auto* own = PutOn<TRedBox>(f, panel);
    auto* ownLater = PutOn<TRedBox>(f, panel);
    auto* ownWindowed = PutOn<TPanel>(f, panel);
    for (TControl* c : std::initializer_list<TControl*>{own, ownLater, ownWindowed}) {
      c->SetBiDiMode(bdLeftToRight);
      EXPECT_FALSE(c->ParentBiDiMode());
    }
    windowed->HandleNeeded();
    const HWND before = windowed->Handle();
    follower->Notes.clear();

    source->SetBiDiMode(bdRightToLeft);
    if (row.form) {
      EXPECT_EQ(panel->BiDiMode(), bdRightToLeft);
      EXPECT_TRUE(panel->ParentBiDiMode());
    }
    for (TControl* c : std::initializer_list<TControl*>{follower, inner, deep, windowed}) {
      EXPECT_EQ(c->BiDiMode(), bdRightToLeft);
      EXPECT_TRUE(c->UseRightToLeftAlignment());
      EXPECT_TRUE(c->UseRightToLeftReading());
    }
    EXPECT_TRUE(windowed->ParentBiDiMode());
    EXPECT_NE(std::find(follower->Notes.begin(), follower->Notes.end(), CM_BIDIMODECHANGED), follower->Notes.end());
    for (TControl* c : std::initializer_list<TControl*>{own, ownLater, ownWindowed})
      EXPECT_EQ(c->BiDiMode(), bdLeftToRight);
    EXPECT_EQ(own->DrawTextBiDiModeFlagsReadingOnly(), 0u);
    // The styles live in the window, which is made again.
    EXPECT_NE(windowed->Handle(), before);
    const LONG ex = GetWindowLongW(windowed->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_RTLREADING);
    EXPECT_TRUE(ex & WS_EX_LEFTSCROLLBAR);
    EXPECT_TRUE(ex & WS_EX_RIGHT);
    EXPECT_FALSE(GetWindowLongW(ownWindowed->Handle(), GWL_EXSTYLE) & (WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR));
    // A control put on a right-to-left parent takes its order at once.
    EXPECT_EQ(PutOn<TRedBox>(f, panel)->BiDiMode(), bdRightToLeft);
    own->SetParentBiDiMode(true);
    EXPECT_EQ(own->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(own->DrawTextBiDiModeFlagsReadingOnly(), static_cast<UINT>(DT_RTLREADING));

    // Reading only: right to left reading, left alignment, no scroll bar on
    // the left.
    source->SetBiDiMode(bdRightToLeftReadingOnly);
    for (TControl* c : std::initializer_list<TControl*>{follower, deep, windowed}) {
      EXPECT_TRUE(c->UseRightToLeftReading());
      EXPECT_FALSE(c->UseRightToLeftAlignment());
    }
    const LONG reading = GetWindowLongW(windowed->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(reading & WS_EX_RTLREADING);
    EXPECT_FALSE(reading & (WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT));
    EXPECT_EQ(PutOn<TRedBox>(f, inner)->BiDiMode(), bdRightToLeftReadingOnly);
    EXPECT_EQ(PutOn<TPanel>(f, panel)->BiDiMode(), bdRightToLeftReadingOnly);
    ownLater->SetParentBiDiMode(true);
    EXPECT_EQ(ownLater->BiDiMode(), bdRightToLeftReadingOnly);
  }
}

// A change of scale moves and sizes controls by m/d (their far edges
// scaled, so neighbours keep touching), scales the fonts of their own, and
// only as far as their scaling flags allow.
TEST(Control, ChangeScaleScalesPlacesSizesAndOwnFonts) {
  TTestForm<> f;
  f->SetClientSize(600, 400);
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  panel->SetBounds(10, 10, 200, 100);
  auto* own = new TRedBox(f.get());
  own->SetParent(panel);
  own->SetBounds(3, 5, 7, 9);
  own->Font()->SetHeight(-12);
  auto* fixed = new TRedBox(f.get());
  fixed->SetParent(panel);
  fixed->SetBounds(20, 20, 10, 10);
  fixed->ScalingFlags = sfLeft | sfTop;  // keeps its size
  const int followerHeight = panel->Font()->Height();
  panel->ChangeScale(3, 2);
  EXPECT_EQ(panel->Left(), 15);
  EXPECT_EQ(panel->Width(), 300);
  EXPECT_EQ(panel->Height(), 150);
  // 3 * 1.5 = 4.5 rounds to 5 (MulDiv rounds half away from zero); the
  // right edge 10 * 1.5 = 15, so the width is 10.
  EXPECT_EQ(own->Left(), 5);
  EXPECT_EQ(own->Top(), 8);
  EXPECT_EQ(own->Width(), 10);
  EXPECT_EQ(own->Height(), 21 - 8);
  EXPECT_EQ(own->Font()->Height(), -18);
  EXPECT_EQ(fixed->Left(), 30);
  EXPECT_EQ(fixed->Width(), 10);
  EXPECT_EQ(panel->Font()->Height(), followerHeight);  // follows the form's font
  EXPECT_EQ(own->ScalingFlags, 0);
  own->ChangeScale(2, 1);  // flags cleared: nothing more happens
  EXPECT_EQ(own->Left(), 5);
}

// An alignment hold defers the parent's layout of its aligned children to
// its release (or its end, also when left by an exception), done once then.
TEST(Control, AnAlignHoldLaysOutOnceAtItsEndAlsoWhenLeftByAFailure) {
  TTestForm<> f;
  f->SetClientSize(300, 200);
  f->Show();
  auto* client = new TPanel(f.get());
  client->SetParent(f.get());
  client->SetAlign(alClient);
  ASSERT_EQ(client->Width(), 300);
  {
    TAlignHold hold(f.get());
    f->SetClientSize(400, 250);
    EXPECT_EQ(client->Width(), 300);  // held
    hold.Release();
    EXPECT_EQ(client->Width(), 400);
    EXPECT_EQ(client->Height(), 250);
    f->SetClientSize(420, 250);  // released: no longer held
    EXPECT_EQ(client->Width(), 420);
  }
  EXPECT_THROW(
      {
        TAlignHold hold(f.get());
        f->SetClientSize(360, 220);
        EXPECT_EQ(client->Width(), 420);
        throw std::runtime_error("failed while held");
      },
      std::runtime_error);
  EXPECT_EQ(client->Width(), 360);
  f->SetClientSize(380, 220);  // and not held any longer
  EXPECT_EQ(client->Width(), 380);
}

TEST(Control, AlignsTopBottomAndClientAndKeepsAnchoredDistances) {
  TTestForm<> f;
  f->SetClientSize(300, 200);
  f->Show();
  auto* top = new TPanel(f.get());
  top->SetParent(f.get());
  top->SetHeight(30);
  top->SetAlign(alTop);
  auto* bottom = new TPanel(f.get());
  bottom->SetParent(f.get());
  bottom->SetHeight(20);
  bottom->SetAlign(alBottom);
  auto* client = new TPanel(f.get());
  client->SetParent(f.get());
  client->SetAlign(alClient);
  auto* button = new TButton(f.get());
  button->SetParent(client);
  button->SetBounds(200, 100, 75, 25);
  button->SetAnchors(akRight | akBottom);
  int rightGap = client->ClientWidth() - button->Left() - button->Width();
  int bottomGap = client->ClientHeight() - button->Top() - button->Height();

  EXPECT_EQ(top->BoundsRect().bottom, 30);
  EXPECT_EQ(bottom->Top(), f->ClientHeight() - 20);
  EXPECT_EQ(client->Top(), 30);
  EXPECT_EQ(client->Height(), f->ClientHeight() - 50);

  f->SetClientSize(400, 300);
  EXPECT_EQ(client->Width(), f->ClientWidth());
  EXPECT_EQ(client->Height(), f->ClientHeight() - 50);
  EXPECT_EQ(client->ClientWidth() - button->Left() - button->Width(), rightGap);
  EXPECT_EQ(client->ClientHeight() - button->Top() - button->Height(), bottomGap);
  EXPECT_EQ(button->Width(), 75);
}

TEST(Control, RecreatingTheWindowKeepsTextAndSelection) {
  TTestForm<> f;
  auto* e = new TEdit(f.get());
  e->SetParent(f.get());
  e->HandleNeeded();
  SetWindowTextW(e->Handle(), L"typed by the user");
  e->SetSelStart(6);
  e->SetSelLength(2);
  HWND old = e->Handle();
  e->SetAlignment(taRightJustify);
  EXPECT_NE(e->Handle(), old);
  EXPECT_EQ(e->GetText(), L"typed by the user");
  EXPECT_EQ(e->SelStart(), 6);
  EXPECT_EQ(e->SelLength(), 2);
  EXPECT_TRUE(GetWindowLongW(e->Handle(), GWL_STYLE) & ES_RIGHT);
}

TEST(Control, MouseEnterAndLeaveAndClickOnAControlWithoutWindow) {
  TTestForm<> f;
  f->Show();
  auto* label = new TLabel(f.get());
  label->SetParent(f.get());
  label->SetAutoSize(false);
  label->SetBounds(20, 20, 60, 20);
  std::vector<String> events;
  label->OnMouseEnter = [&](TObject*) { events.push_back(L"enter"); };
  label->OnMouseLeave = [&](TObject*) { events.push_back(L"leave"); };
  label->OnClick = [&](TObject*) { events.push_back(L"click"); };
  HWND h = f->Handle();
  // Over the label's middle, then halfway between its corner and the
  // client area's.
  const POINT inside{label->Left() + label->Width() / 2, label->Top() + label->Height() / 2};
  RECT client;
  GetClientRect(h, &client);
  const int right = label->Left() + label->Width(), bottom = label->Top() + label->Height();
  const POINT outside{(right + client.right) / 2, (bottom + client.bottom) / 2};
  ASSERT_GT(outside.x, right);
  ASSERT_GT(outside.y, bottom);
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
  Click(h, inside.x, inside.y);
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(outside.x, outside.y));
  std::vector<String> expected{L"enter", L"click", L"leave"};
  EXPECT_EQ(events, expected);
}

// A move the window handles only after the pointer has left it (a late
// one) still ends in a leave, and the next move is tracked again.
TEST(Control, AMoveHandledAfterThePointerLeftStillEndsInALeave) {
  TTestForm<> f;
  f->Show();
  std::vector<String> events;
  f->OnMouseEnter = [&](TObject*) { events.push_back(L"enter"); };
  f->OnMouseLeave = [&](TObject*) { events.push_back(L"leave"); };
  const HWND h = f->Handle();
  const POINT corner = guitest::ScreenCorner();
  guitest::MovePointerTo(corner);
  ASSERT_TRUE(guitest::PointerArrivedAt(corner));
  ASSERT_NE(WindowFromPoint(corner), h);
  for (size_t round = 1; round <= 2; ++round) {
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(guitest::WaitFor([&] { return events.size() == 2 * round; }, 5000)) << "round " << round;
  }
  EXPECT_EQ(events, (std::vector<String>{L"enter", L"leave", L"enter", L"leave"}));
}

TEST(Control, KeyEventsCarryTheModifiersOfTheKeyboardState) {
  TTestForm<> f;
  auto* e = new TEdit(f.get());
  e->SetParent(f.get());
  TShiftState seen = 0;
  WORD seenKey = 0;
  e->OnKeyDown = [&](TObject*, WORD& key, TShiftState s) {
    seenKey = key;
    seen = s;
    if (key == VK_DELETE) key = 0;  // swallowed: the edit never sees it
  };
  {
    TModifiers m(ssCtrl | ssShift);
    SendKey(e->Handle(), 'Z');
  }
  EXPECT_EQ(seenKey, 'Z');
  EXPECT_EQ(seen & (ssCtrl | ssShift | ssAlt), ssCtrl | ssShift);
  SetWindowTextW(e->Handle(), L"abc");
  SendMessageW(e->Handle(), EM_SETSEL, 0, 1);
  SendKey(e->Handle(), VK_DELETE);
  EXPECT_EQ(e->GetText(), L"abc");
}

// Wheel messages become one event per whole notch, with the modifiers of the
// message; part notches add up across messages; an unhandled wheel goes on
// to the parent window.
TEST(Control, WheelNotchesReachTheDownAndUpEvents) {
  TTestForm<> f;
  f->Show();
  auto* e = new TPanel(f.get());
  e->SetParent(f.get());
  std::vector<String> events;
  bool handle = true;
  auto log = [&](const wchar_t* name) {
    return [&, name](TObject*, TShiftState s, POINT, bool& handled) {
      events.push_back(String(name) + ((s & ssCtrl) ? L"+ctrl" : L""));
      handled = handle;
    };
  };
  e->OnMouseWheelDown = log(L"down");
  e->OnMouseWheelUp = log(L"up");
  SendMessageW(e->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
  SendMessageW(e->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(events, (std::vector<String>{L"down+ctrl", L"down+ctrl"}));
  SendMessageW(e->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(events.back(), L"up");
  EXPECT_EQ(events.size(), 3u);

  int parentWheels = 0;
  auto old = f->WindowProc;
  f->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_MOUSEWHEEL) ++parentWheels;
    old(m);
  };
  SendMessageW(e->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(parentWheels, 0);
  handle = false;
  SendMessageW(e->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(parentWheels, 1);
  f->WindowProc = old;
}

TEST(Control, TimerFiresWhileMessagesArePumped) {
  TTimer t(nullptr);
  int ticks = 0;
  t.OnTimer = [&](TObject*) { ++ticks; };
  t.SetInterval(20);
  t.SetEnabled(false);
  t.SetEnabled(true);
  EXPECT_TRUE(WaitFor([&] { return ticks >= 2; }));
  t.SetEnabled(false);
  int now = ticks;
  Settle();
  EXPECT_EQ(ticks, now);
}

namespace {
// The utility windows of this thread (timers and the like).
int UtilityWindows() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM count) {
        wchar_t name[32] = {};
        GetClassNameW(w, name, 32);
        if (wcscmp(name, L"TKovUtilWindow") == 0) ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}
}  // namespace

TEST(Control, ATimerMakesItsWindowWhenItFirstRunsAndTakesItAlong) {
  const int before = UtilityWindows();
  {
    TTimer stopped(nullptr);
    stopped.SetEnabled(false);
    stopped.SetInterval(50);
    EXPECT_EQ(UtilityWindows(), before);
    TTimer running(nullptr);
    int ticks = 0;
    running.OnTimer = [&](TObject*) { ++ticks; };
    running.SetInterval(20);
    EXPECT_EQ(UtilityWindows(), before + 1);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 1; }));
    running.SetEnabled(false);
    running.SetEnabled(true);
    EXPECT_EQ(UtilityWindows(), before + 1);
  }
  EXPECT_EQ(UtilityWindows(), before);
}

TEST(Control, ATimerStartedFromAnotherThreadMakesNoWindowThereAndDoesNotRun) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  int workerWindows = -1;
  std::thread worker([&] {
    timer.SetEnabled(true);
    workerWindows = 0;
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM n) { return ++*reinterpret_cast<int*>(n), TRUE; },
        reinterpret_cast<LPARAM>(&workerWindows));
  });
  worker.join();
  EXPECT_EQ(workerWindows, 0);
  Settle();
  EXPECT_EQ(ticks, 0);
  // Started again on its own thread, it runs.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  EXPECT_TRUE(WaitFor([&] { return ticks >= 1; }));
}

TEST(Control, QueuedCallsOfAWorkerRunInTheMessageLoop) {
  Application->Handle();
  struct TWorker : TThread {
    int* Target;
    explicit TWorker(int* t) : TThread(true), Target(t) {}
    void Execute() override {
      TThread::Queue([t = Target] { *t = static_cast<int>(GetCurrentThreadId()); });
    }
  };
  int ranOn = 0;
  TWorker w(&ranOn);
  w.Start();
  w.WaitFor();
  EXPECT_TRUE(WaitFor([&] {
    Application->HandleMessage();
    return ranOn != 0;
  }));
  EXPECT_EQ(static_cast<DWORD>(ranOn), GetCurrentThreadId());
}
