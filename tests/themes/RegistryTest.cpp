// The theme registry, the nexus and its notifications, the theme manager's
// window and system parameters, the switcher, the queries every themed part
// uses, and the counted start-up of the theme units.
#include <array>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/ThemesTestFixture.h"

using namespace themestest;

namespace {

// One received message. Who names the receiver: 0 in the log of TCountedTheme, the recorder's
// number elsewhere. The defaulted comparison lets a whole log be checked at once, so a wrong order
// fails just as a wrong field does.
struct TRecord {
  int Who;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  bool operator==(const TRecord&) const = default;
};

// A theme that counts its instances and logs the messages it receives.
class TCountedTheme : public TTBTDefaultTheme {
 public:
  // Created only grows, while the destructor takes Alive back down. A test can therefore tell a
  // fresh instance (Created + 1) from one that is still held (Alive).
  explicit TCountedTheme(const String& name) : TTBTDefaultTheme(name) {
    ++Created;
    ++Alive;
  }
  ~TCountedTheme() override { --Alive; }
  void Dispatch(TMessage& m) override {
    // Logged before the base class sees the message, so the record holds the parameters as they
    // arrived.
    Log.push_back({0, m.Msg, m.WParam, m.LParam});
    TTBTDefaultTheme::Dispatch(m);
  }
  // Static, because the registry makes the instances itself through CreateThemeOf. The counts run
  // on from test to test, so Created is compared with a value read beforehand; only Log is cleared
  // in SetUp.
  static inline int Created = 0, Alive = 0;
  static inline std::vector<TRecord> Log;
};

// Appends to a log owned by the test. Several recorders sharing one log show the order in which
// they were called, which separate logs could not. The log must outlive the recorder.
class TRecorder : public TObject, public TMessageHandler {
 public:
  TRecorder(int who, std::vector<TRecord>& log) : who_(who), log_(log) {}
  void Dispatch(TMessage& m) override {
    log_.push_back({who_, m.Msg, m.WParam, m.LParam});
    // The answer names the receiver, so a broadcast's return value tells which handler answered
    // last.
    m.Result = who_;
  }

 private:
  int who_;
  std::vector<TRecord>& log_;
};

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // A registration outlasts the test that made it, and registering a name twice throws, so only
    // the first test to get here registers the theme.
    if (!IsThemeAvailable(L"Counted")) RegisterTheme(L"Counted", CreateThemeOf<TCountedTheme>);
    TCountedTheme::Log.clear();
  }
  // Runs after a failed assertion too, so a test that stops halfway does not leave Counted active
  // for the next one.
  void TearDown() override { SetActiveTheme(L"Default"); }
};

// Turns the expected exception into a text to compare. An action that throws nothing gives "(no
// error)", so a missing exception fails with a readable mismatch. Only types derived from
// Exception are caught.
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message;
  }
  return L"(no error)";
}

}  // namespace

TEST_F(Registry, ErrorTexts) {
  EXPECT_EQ(MessageOf([] { RegisterTheme(L"", CreateThemeOf<TCountedTheme>); }), L"Cannot register theme");
  EXPECT_EQ(MessageOf([] { RegisterTheme(L"Other", nullptr); }), L"Cannot register theme");
  // The clash is found without regard to case, as "default" meets "Default", and the message
  // repeats the name as the caller spelled it.
  EXPECT_EQ(MessageOf([] { RegisterTheme(L"default", CreateThemeOf<TCountedTheme>); }),
            L"Theme default is already registered");
  EXPECT_EQ(MessageOf([] { AcquireTheme(L"Nope"); }), L"Unknown theme Nope");
  // ReleaseTheme can set the caller's pointer to null, so it needs a variable of type TTBTTheme*
  // and not a temporary.
  TTBTTheme* none = nullptr;
  EXPECT_EQ(MessageOf([&] { ReleaseTheme(none); }), L"Cannot release theme");
  // A live theme that was never acquired through the registry. It is refused with the same text as
  // a null pointer.
  TTBTDefaultTheme stray(L"Stray");
  TTBTTheme* strayRef = &stray;
  EXPECT_EQ(MessageOf([&] { ReleaseTheme(strayRef); }), L"Cannot release theme");
}

TEST_F(Registry, NamesAreFoundWithoutRegardToAsciiCaseAndListedInOrder) {
  EXPECT_EQ(FindTheme(L"DEFAULT"), FindTheme(L"Default"));
  EXPECT_GE(FindTheme(L"counted"), 0);
  EXPECT_EQ(FindTheme(L"Nope"), -1);
  TStringList list;
  // An entry put in beforehand shows that GetAvailableThemes appends and does not clear the list.
  list.Add(L"first");
  GetAvailableThemes(&list);
  ASSERT_GE(list.Count(), 3);
  EXPECT_EQ(list[0], L"first");
  EXPECT_EQ(list[1], L"Default");
  // The entry "first" moves the themes down by one: the theme at registry index 0 is at list index
  // 1.
  EXPECT_EQ(list.IndexOf(L"Counted"), FindTheme(L"Counted") + 1);
}

TEST_F(Registry, AThemeAcquiredTwiceIsFreedAtTheSecondRelease) {
  const int alive = TCountedTheme::Alive;
  TTBTTheme* a = AcquireTheme(L"Counted");
  TTBTTheme* b = AcquireTheme(L"counted");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Name(), L"Counted");
  EXPECT_EQ(TCountedTheme::Alive, alive + 1);
  // The last release nulls only the variable passed to it. This copy keeps the old address for
  // trying one release too many.
  TTBTTheme* stale = a;
  ReleaseTheme(a);
  EXPECT_EQ(a, b);  // still in use
  EXPECT_EQ(TCountedTheme::Alive, alive + 1);
  ReleaseTheme(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(TCountedTheme::Alive, alive);
  EXPECT_EQ(MessageOf([&] { ReleaseTheme(stale); }), L"Cannot release theme");
}

TEST_F(Registry, ANewInstanceHearsOfTheSystemFirstWithTheActivationState) {
  TTBTTheme* t = AcquireTheme(L"Counted");
  ASSERT_FALSE(TCountedTheme::Log.empty());
  // Log was emptied in SetUp, so entry 0 is the first message of the new instance. WParam is 1
  // while the application is active and 0 otherwise.
  EXPECT_EQ(TCountedTheme::Log[0], (TRecord{0, MSG_SYSCHANGE, static_cast<WPARAM>(Application->Active() ? 1 : 0), 0}));
  ReleaseTheme(t);
}

TEST_F(Registry, SwitchingSendsThreePhasesInNotifieeOrderAndReselectingMakesAFreshTheme) {
  std::vector<TRecord> log;
  TRecorder r1(1, log), r2(2, log), r3(3, log);
  for (TRecorder* r : {&r1, &r2, &r3}) AddThemeNotifiee(r);
  AddThemeNotifiee(&r2);  // once only
  const int created = TCountedTheme::Created;
  SetActiveTheme(L"Counted");
  EXPECT_EQ(ActiveThemeName(), L"Counted");
  EXPECT_EQ(TCountedTheme::Created, created + 1);
  SetActiveTheme(L"COUNTED");
  EXPECT_EQ(TCountedTheme::Created, created + 2);
  // An absolute count, unlike Created: it holds only if no earlier test kept a Counted theme.
  EXPECT_EQ(TCountedTheme::Alive, 1);  // the first one was released
  std::vector<TRecord> expected;
  // Two switches of three phases to three recorders make 18 records. The phase loop lies outside
  // the recorder loop: all three hear phase 1 before the first hears phase 2. LParam 1 marks a
  // switch of theme.
  for (int round = 0; round < 2; ++round)
    for (WPARAM phase = 1; phase <= 3; ++phase)
      for (int who = 1; who <= 3; ++who) expected.push_back({who, MSG_THEMECHANGE, phase, 1});
  EXPECT_EQ(log, expected);
  log.clear();
  SetActiveTheme(L"Nope");  // ignored
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ActiveThemeName(), L"Counted");
  // The recorders are locals and are gone by the time TearDown switches the theme, so they must be
  // taken off the list here. The switch below shows that they hear nothing more.
  for (TRecorder* r : {&r1, &r2, &r3}) RemoveThemeNotifiee(r);
  SetActiveTheme(L"Default");
  EXPECT_TRUE(log.empty());
}

TEST_F(Registry, SystemChangesAreRelayedAsThemeChangesWithLParam0) {
  std::vector<TRecord> log;
  TRecorder r1(1, log);
  AddThemeNotifiee(&r1);
  ThemeManager->Notify();
  SendMessageW(ThemeManager->WindowHandle(), WM_ACTIVATEAPP, FALSE, 0);
  SendMessageW(ThemeManager->WindowHandle(), WM_ACTIVATEAPP, TRUE, 0);
  RemoveThemeNotifiee(&r1);
  // Notify yields phases 1, 2 and 3, deactivating the application yields 5 and activating it
  // yields 4. LParam 0 tells these from a switch of theme, which sends 1.
  const std::vector<TRecord> expected = {{1, MSG_THEMECHANGE, 1, 0}, {1, MSG_THEMECHANGE, 2, 0},
                                         {1, MSG_THEMECHANGE, 3, 0}, {1, MSG_THEMECHANGE, 5, 0},
                                         {1, MSG_THEMECHANGE, 4, 0}};
  EXPECT_EQ(log, expected);
}

TEST_F(Registry, BroadcastSharesOneRecordAndAnswersTheLastResult) {
  std::vector<TRecord> log;
  TRecorder r7(7, log), r9(9, log);
  ThemeManager->AddNotification(&r7);
  ThemeManager->AddNotification(&r9);
  // Both handlers are called and the result of the one added last stands. With r9 removed, the
  // same call answers 7.
  EXPECT_EQ(ThemeManager->Broadcast(4000, 1, 2), 9);
  ThemeManager->RemoveNotification(&r9);
  EXPECT_EQ(ThemeManager->Broadcast(4000, 1, 2), 7);
  ThemeManager->RemoveNotification(&r7);
  TTBTThemeManager empty;
  EXPECT_EQ(empty.Broadcast(4000, 1, 2), 0);
}

TEST_F(Registry, TheManagersWindowIsTopLevelSoBroadcastsReachIt) {
  HWND w = ThemeManager->WindowHandle();
  ASSERT_NE(w, nullptr);
  // A message-only window would not receive broadcasts. A top-level window does even while hidden,
  // and its parent is reported as the desktop.
  EXPECT_EQ(GetAncestor(w, GA_PARENT), GetDesktopWindow());
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(Registry, SwitcherEventFiresOnEveryPhaseOfASwitchAndOfAColourChange) {
  TTBTSwitcher switcher(nullptr);
  int fired = 0;
  switcher.OnThemeChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &switcher);
    ++fired;
  };
  switcher.SetTheme(L"Counted");
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(switcher.GetTheme(), L"Counted");
  switcher.SetTheme(L"Default");
  EXPECT_EQ(fired, 6);

  // A system colour change reaches the manager's window as a broadcast; the
  // Default theme recomputes its colours on phase 2.
  const INT element = COLOR_BTNFACE;
  // The new colour has to differ from the present one or the panel colour could not be seen to
  // change: if the system already uses 10, 200, 30, red becomes 11.
  const COLORREF old = GetSysColor(element), changed = old == RGB(10, 200, 30) ? RGB(11, 200, 30) : RGB(10, 200, 30);
  const TColor panelBefore = Default()->DockPanelColor();
  fired = 0;
  ASSERT_TRUE(SetSysColors(1, &element, &changed));
  const bool reached = guitest::WaitFor([&] { return fired >= 3; });
  // Read before the old colour is restored, since the restoring makes the theme compute its
  // colours again.
  const TColor panelAfter = Default()->DockPanelColor();
  // The setting belongs to the whole desktop, so it is put back before the first assertion that
  // can end the test.
  SetSysColors(1, &element, &old);
  guitest::WaitFor([&] { return fired >= 6; });
  ASSERT_TRUE(reached);
  EXPECT_EQ(panelAfter, ColorMixNearest(static_cast<TColor>(changed), clWindow, 64));
  EXPECT_NE(panelAfter, panelBefore);
  // Three phases for the change and three for the way back.
  EXPECT_EQ(fired, 6);
}

TEST_F(Registry, SwitcherListsThemesAndSetsSystemParameters) {
  TTBTSwitcher switcher(nullptr);
  int fired = 0;
  switcher.OnThemeChange = [&](TObject*) { ++fired; };
  EXPECT_EQ(switcher.GetThemeCount(), [] {
    TStringList l;
    GetAvailableThemes(&l);
    return l.Count();
  }());
  EXPECT_EQ(switcher.GetThemes(0), L"Default");
  EXPECT_THROW(switcher.GetThemes(switcher.GetThemeCount()), Exception);

  EXPECT_FALSE(switcher.EnableXPStyles());  // the fixture switched them off
  switcher.SetEnableXPStyles(false);         // no change, no notice
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(GetSystemParameter(2), 2);

  // The system's own setting is needed for the expected values: fmsAuto follows it, and with
  // fmsEnable it decides the menu bar colour.
  BOOL systemFlat = FALSE;
  SystemParametersInfoW(SPI_GETFLATMENU, 0, &systemFlat, 0);
  switcher.SetFlatMenuStyle(fmsDisable);
  EXPECT_EQ(switcher.FlatMenuStyle(), fmsDisable);
  EXPECT_EQ(GetSystemParameter(1), 1);
  // Each change of style sends the three phases, so the three changes in this test end at 9.
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(UseFlatMenus);
  switcher.SetFlatMenuStyle(fmsEnable);
  EXPECT_EQ(switcher.FlatMenuStyle(), fmsEnable);
  EXPECT_TRUE(UseFlatMenus);
  EXPECT_EQ(MenuBarColor, systemFlat ? clMenu : clWindow);
  switcher.SetFlatMenuStyle(fmsAuto);
  EXPECT_EQ(switcher.FlatMenuStyle(), fmsAuto);
  EXPECT_EQ(UseFlatMenus, systemFlat != FALSE);
  EXPECT_EQ(GetSystemParameter(7), -1);
  EXPECT_EQ(fired, 9);
}

// ---------------------------------------------------------------------------
// Queries through the object dispatch.

namespace {

// Answers the themed queries the way a themed window does.
class TAnsweringControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& m) override {
    if (m.Msg == MSG_QUERYVIEWTYPE) {
      m.Result = 0x1201;
      return;
    }
    if (m.Msg == MSG_QUERYCOLOR) {
      // The colour travels back in WParam, and Result 1 says that there is an answer. Without it
      // EffectiveColorOf falls back, as the plain control below shows.
      m.WParam = static_cast<WPARAM>(RGB(1, 2, 3));
      m.Result = 1;
      return;
    }
    TCustomControl::WndProc(m);
  }
};

}  // namespace

TEST_F(Registry, ViewTypeAndEffectiveColourComeFromTheControlsAnswer) {
  EXPECT_EQ(WindowViewTypeOf(nullptr), 0);
  EXPECT_EQ(EffectiveColorOf(nullptr), clBtnFace);
  TAnsweringControl themed(nullptr);
  EXPECT_EQ(WindowViewTypeOf(&themed), 0x1201);
  EXPECT_EQ(EffectiveColorOf(&themed), static_cast<TColor>(RGB(1, 2, 3)));
  TCustomControl plain(nullptr);
  plain.SetColor(clInfoBk);
  // With no answer the view type is 0 and the effective colour is the control's own.
  EXPECT_EQ(WindowViewTypeOf(&plain), 0);
  EXPECT_EQ(EffectiveColorOf(&plain), clInfoBk);
  // A hook on WindowProc sees the query first.
  auto old = plain.WindowProc;
  plain.WindowProc = [&](TMessage& m) {
    if (m.Msg == MSG_QUERYVIEWTYPE) m.Result = 0x2001;
    else old(m);
  };
  EXPECT_EQ(WindowViewTypeOf(&plain), 0x2001);
  // The hook refers to the local variable old, which is destroyed before plain. Putting the
  // handler back keeps the control from calling through a dead reference while it is destroyed.
  plain.WindowProc = old;
  TForm mdi(nullptr);
  mdi.SetFormStyle(fsMDIForm);
  mdi.SetColor(clRed);
  // An MDI form's own colour does not count: red is set, and the button face is the answer.
  EXPECT_EQ(EffectiveColorOf(&mdi), clBtnFace);
}

TEST_F(Registry, ObjectsWithoutMessagesIgnoreTheDispatch) {
  TStringList notAHandler;
  TMessage m{MSG_QUERYVIEWTYPE, 0, 0, 0};
  // A string list takes no messages, so the dispatch must leave Result at the 0 it started with.
  DispatchTo(&notAHandler, m);
  EXPECT_EQ(m.Result, 0);
}

// ---------------------------------------------------------------------------
// Counted start-up. Runs the whole layer down and up again.

TEST(Startup, EachUnitStartsOnceAndStopsAtItsLastStop) {
  TBTStartup();  // a second start only counts
  TTBTTheme* active = ActiveTheme;
  EXPECT_NE(active, nullptr);
  TBTShutdown();
  // This stop only cancelled the extra start above, so the very same theme object is still active.
  EXPECT_EQ(ActiveTheme, active);
  TBTUtilsStartup();  // held by someone else: survives the layer's last stop
  TBTShutdown();      // the environment's start
  EXPECT_EQ(Nexus, nullptr);
  EXPECT_EQ(ActiveTheme, nullptr);
  EXPECT_EQ(ThemeManager, nullptr);
  EXPECT_EQ(MenuAnimation, nullptr);
  EXPECT_FALSE(IsThemeAvailable(L"Default"));
  // The count of the utilities is kept apart from that of the layer. The start held above keeps
  // the function pointer alive until the matching TBTUtilsShutdown.
  EXPECT_NE(AlphaBlendFunc, nullptr);
  TBTUtilsShutdown();
  EXPECT_EQ(AlphaBlendFunc, nullptr);
  EXPECT_EQ(GradientFillFunc, nullptr);
  TBTShutdown();  // one stop too many does nothing
  // Leaves the layer started once, as the test found it. The stop too many must not have made the
  // count negative, or this start would not bring the manager back.
  TBTStartup();
  ASSERT_NE(ThemeManager, nullptr);
  // The restart made a new manager, so visual styles have to be switched off on it again.
  ThemeManager->SetEnableVisualStyles(false);
  EXPECT_EQ(ActiveThemeName(), L"Default");
  EXPECT_NE(AlphaBlendFunc, nullptr);
  EXPECT_NE(MenuAnimation, nullptr);
}
