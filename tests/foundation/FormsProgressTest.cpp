#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "foundation/XmFormProgress.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

constexpr double kSec = 1.0 / 86400.0;

// The progress window on a clock the test moves; closed at the end.
struct ProgressFixture : ::testing::Test {
  TFormProgress* P = GetProgressForm();
  double Clock = 1000.0;
  void SetUp() override {
    InstallProgressWindow();
    P->Now = [this] { return Clock; };
  }
  void TearDown() override {
    CloseProgress();
    P->Now = [this] { return Clock; };
  }
  void At(double seconds) { Clock = 1000.0 + seconds * kSec; }
};

}  // namespace

TEST_F(ProgressFixture, UpdatesAreIgnoredAtFirstThenThrottledAndReportTheEnd) {
  At(0);
  InitProgress(L"Saving...", L"", 0, 1000, true);
  struct Step {
    double Time;
    int64_t Position;
    int Expected;
  };
  const Step steps[] = {
      {0.10, 100, prContinue},     // within the first 0.3 s: ignored
      {0.29, 1000, prContinue},    // even at the maximum
      {0.35, 200, prContinue},     // first processed update
      {0.40, 1000, prContinue},    // throttled (0.05 s after the last)
      {0.46, 1000, prReachedMax},  // processed at the maximum
  };
  for (const Step& s : steps) {
    At(s.Time);
    EXPECT_EQ(UpdateProgress(L"Saving...", L"", s.Position, true), s.Expected) << s.Time;
  }
  EXPECT_EQ(P->Caption(), L"Saving...");
}

namespace {
int g_textQueries = 0;
HWND g_watched = nullptr;
LRESULT CALLBACK CountTextQueries(int code, WPARAM w, LPARAM l) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
  if (code == HC_ACTION && m->hwnd == g_watched && (m->message == WM_GETTEXT || m->message == WM_GETTEXTLENGTH))
    ++g_textQueries;
  return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

// Updates come for every block a run reads: the unchanged caption costs no
// question to the window, and a changed one is shown at once.
TEST_F(ProgressFixture, UpdatesAskTheWindowNothingAndShowACaptionThatChanged) {
  At(0);
  InitProgress(L"Searching...", L"", 0, 100000, true);
  g_watched = P->Handle();
  g_textQueries = 0;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountTextQueries, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (int i = 0; i < 1000; ++i) {
    At(0.5 + i * 0.001);  // throttled mostly, some updates reach the window
    UpdateProgress(L"Searching...", L"", 1000 + i, 0, 100000, true);
  }
  const int queries = g_textQueries;
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(queries, 0);
  At(2);
  UpdateProgress(L"Replacing...", L"", 3000, 0, 100000, true);
  wchar_t shown[64] = {};
  GetWindowTextW(P->Handle(), shown, 64);
  EXPECT_STREQ(shown, L"Replacing...");
  At(2.01);  // throttled: the caption still follows
  UpdateProgress(L"Searching...", L"", 3001, true);
  GetWindowTextW(P->Handle(), shown, 64);
  EXPECT_STREQ(shown, L"Searching...");
}

TEST_F(ProgressFixture, CancelEndsTheRunAndAFurtherUpdateOpensItAgain) {
  TTestForm<> other;
  other->Show();
  At(0);
  InitProgress(L"Splitting...", L"", 0, 100, true);
  EXPECT_FALSE(IsWindowEnabled(other->Handle()));
  At(0.5);
  EXPECT_EQ(UpdateProgress(L"Splitting...", L"", 10, true), prContinue);
  SendMessageW(P->ButtonCancel->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(P->Handle()));  // greyed until the run closes
  At(0.55);
  // Throttled: reports the cancel but leaves closing to the next processed update.
  EXPECT_EQ(UpdateProgress(L"Splitting...", L"", 20, true), prCancelled);
  EXPECT_FALSE(IsWindowEnabled(other->Handle()));
  At(0.7);
  EXPECT_EQ(UpdateProgress(L"Splitting...", L"", 30, true), prCancelled);
  EXPECT_FALSE(IsWindowVisible(P->Handle()));
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
  // The caller goes on anyway: the run is armed again with the same range.
  At(0.9);
  EXPECT_EQ(UpdateProgress(L"Splitting...", L"", 40, true), prContinue);
  EXPECT_FALSE(IsWindowEnabled(other->Handle()));
  EXPECT_EQ(P->Min(), 0);
  EXPECT_EQ(P->Max(), 100);
  CloseProgress();
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
}

TEST_F(ProgressFixture, ARunOverAnEmptyRangeStartsCleanAfterACancelledRun) {
  TTestForm<> other;
  other->Show();
  At(0);
  InitProgress(L"Wiping...", L"", 0, 100, true);
  At(0.5);
  UpdateProgress(L"Wiping...", L"", 10, true);
  P->ButtonCancelClick(nullptr);
  At(0.7);
  ASSERT_EQ(UpdateProgress(L"Wiping...", L"", 20, true), prCancelled);
  CloseProgress();
  // A new run over nothing: no stale re-opening of the cancelled run.
  At(1.0);
  InitProgress(L"Copying...", L"", 5, 5, true);
  At(2.0);
  EXPECT_EQ(UpdateProgress(L"Copying...", L"", 5, true), prReachedMax);
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
  EXPECT_FALSE(IsWindowVisible(P->Handle()));
  EXPECT_EQ(P->Min(), 5);  // nothing of the cancelled run's range is left
  EXPECT_EQ(P->Max(), 5);
  CloseProgress();
}

TEST_F(ProgressFixture, TheWindowIsShownOnlyWhenTheFirstEstimateExceedsHalfASecond) {
  struct Case {
    double ElapsedAtTick;  // seconds after the first processed update
    int64_t Done;          // of 1000
    bool Shown;
  };
  const Case cases[] = {{0.2, 100, true},      // 1.8 s left
                        {0.2, 800, false},     // 0.05 s left
                        {0.2, 714, false}};    // 0.08 s left
  for (const Case& c : cases) {
    At(0);
    InitProgress(L"Comparing...", L"", 0, 1000, true);
    At(0.5);
    UpdateProgress(L"Comparing...", L"", 0, true);
    At(0.65);
    UpdateProgress(L"Comparing...", L"", c.Done, true);
    At(0.5 + c.ElapsedAtTick);
    P->TimerShowTimer(nullptr);
    EXPECT_EQ(IsWindowVisible(P->Handle()) != 0, c.Shown) << c.Done;
    EXPECT_FALSE(P->TimerShow->Enabled());  // one decision per run
    CloseProgress();
  }
}

TEST_F(ProgressFixture, RemainingTimeTextFollowsTheRateSinceTheFirstProcessedUpdate) {
  At(0);
  InitProgress(L"Checksum...", L"", 0, 1000, true);
  At(1);
  UpdateProgress(L"Checksum...", L"", 0, true);
  P->TimerEstimateTimer(nullptr);
  EXPECT_FALSE(P->LabelEstimatedDuration->Visible());  // nothing done yet
  At(2);
  UpdateProgress(L"Checksum...", L"", 250, true);
  At(11);  // 10 s for a quarter: 30 s to go
  P->TimerEstimateTimer(nullptr);
  EXPECT_TRUE(P->LabelEstimatedDuration->Visible());
  EXPECT_EQ(P->LabelEstimatedDuration->Caption(), L"Remaining time: " + FormatDurationMs(30000));
  EXPECT_NE(FormatDurationMs(30000).find(L"30"), String::npos);
  EXPECT_EQ(FormatDurationMs(4294967296LL), L"Exceedingly long");
  EXPECT_NE(FormatDurationMs(4294967295LL), L"Exceedingly long");
}

TEST_F(ProgressFixture, BarRunsAtEightyFivePercentAndCatchesUpAtTheEnd) {
  At(0);
  InitProgress(L"Exporting...", L"", 1000, 3000, true);  // a range not starting at 0
  int barMax = P->ProgressBar->Max();
  ASSERT_EQ(barMax, P->ProgressBar->Width());
  struct Case {
    int64_t Position;
    double Fraction;
  };
  for (Case c : {Case{1000, 0.0}, Case{2000, 0.5 * (0.85 + 0.15 * std::pow(0.5, 5))}, Case{3000, 1.0}}) {
    P->SetPosition(c.Position);
    EXPECT_EQ(P->ProgressBar->Position(), static_cast<int>(std::llround(c.Fraction * barMax))) << c.Position;
  }
  EXPECT_NEAR(TFormProgress::ProgressBarFactor(1, 2) * 0.5, 0.427, 0.001);
  EXPECT_THROW(P->SetPosition(999), EAssertionFailed);
  EXPECT_THROW(P->SetPosition(3001), EAssertionFailed);
}

TEST_F(ProgressFixture, AMessageTextMakesTheWindowTallerByItsHeight) {
  At(0);
  InitProgress(L"Importing...", L"", 0, 10, true);
  int design = P->ClientHeight();
  EXPECT_EQ(design, 60);
  String longText;
  for (int i = 0; i < 12; ++i) longText += L"a long message that needs several lines ";
  P->SetText(longText);
  int labelH = P->LabelMessage->Height();
  EXPECT_GT(labelH, 2 * FontTextHeight(P->LabelMessage->Font()) - 1);
  EXPECT_EQ(P->ClientHeight(), 60 + labelH);
  // Bar and button keep their distance to the bottom edge.
  EXPECT_EQ(P->ClientHeight() - P->ButtonCancel->Top(), 60 - 24);
  P->SetText(L"");
  EXPECT_EQ(P->ClientHeight(), 60);
}

TEST_F(ProgressFixture, TitleBarCloseActsAsCancelOnlyWhenCancellingIsAllowed) {
  for (bool allow : {false, true}) {
    At(0);
    InitProgress(L"Filling...", L"", 0, 10, allow);
    At(0.5);
    UpdateProgress(L"Filling...", L"", 1, allow);
    SendMessageW(P->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(P->ModalResult(), allow ? mrCancel : mrNone) << allow;
    EXPECT_EQ(P->ButtonCancel->Enabled(), allow);
    // The system menu's Close is greyed while cancelling is not allowed.
    EXPECT_EQ((GetMenuState(GetSystemMenu(P->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0, !allow);
    At(1.0);
    EXPECT_EQ(UpdateProgress(L"Filling...", L"", 2, allow), allow ? prCancelled : prContinue);
    CloseProgress();
  }
}

// Once an update has reached the maximum, the title-bar close ends the run
// like Cancel even where cancelling was not allowed.
TEST_F(ProgressFixture, AfterTheMaximumTheTitleBarCloseActsAsCancel) {
  At(0);
  InitProgress(L"Filling...", L"", 0, 10, false);
  At(0.5);
  ASSERT_EQ(UpdateProgress(L"Filling...", L"", 10, false), prReachedMax);
  SendMessageW(P->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(P->ModalResult(), mrCancel);
  At(1.0);
  EXPECT_EQ(UpdateProgress(L"Filling...", L"", 10, false), prCancelled);
  CloseProgress();
}

#include "foundation/XmTaskManager.h"

// Most sessions run nothing long: the window is made by the first run, and
// once it is gone (the program's end) runs are silent and make none again.
TEST(ProgressWindow, IsMadeByTheFirstRunNotWhenInstalled) {
  delete GetProgressForm();  // whatever earlier tests left
  auto windows = [] {
    int n = 0;
    for (int i = 0; i < Application->ComponentCount(); ++i)
      n += dynamic_cast<TFormProgress*>(Application->Components(i)) != nullptr;
    return n;
  };
  InstallProgressWindow();
  EXPECT_EQ(windows(), 0);
  CloseProgress();
  EXPECT_EQ(windows(), 0) << "a close without a run";
  InitProgress(L"Saving...", L"", 0, 10, true);
  ASSERT_EQ(windows(), 1);
  TFormProgress* made = GetProgressForm();
  EXPECT_EQ(made->Caption(), L"Saving...");
  EXPECT_EQ(made->Max(), 10);
  CloseProgress();
  delete made;
  InitProgress(L"Saving...", L"", 0, 10, true);
  EXPECT_EQ(UpdateProgress(L"Saving...", L"", 10, true), prReachedMax);
  CloseProgress();
  EXPECT_EQ(windows(), 0);
}

TEST(TaskManager, TheCancellationTokenSetsItsFlagAndItsEventTogether) {
  TOmniCancellationToken token;
  auto waits = [&] { return WaitForSingleObject(token.Handle(), 0) == WAIT_OBJECT_0; };
  EXPECT_FALSE(token.IsSignalled());
  EXPECT_FALSE(waits());
  token.Signal();
  EXPECT_TRUE(token.IsSignalled());
  EXPECT_TRUE(waits());
  EXPECT_TRUE(waits());  // manual reset: it stays signalled for every waiter
  token.Clear();
  EXPECT_FALSE(token.IsSignalled());
  EXPECT_FALSE(waits());
  // Another thread waiting for the event wakes at the signal.
  std::atomic<bool> woke = false;
  std::thread waiter([&] { woke = WaitForSingleObject(token.Handle(), 10000) == WAIT_OBJECT_0; });
  token.Signal();
  waiter.join();
  EXPECT_TRUE(woke);

  // One token lives from the start of the task manager to its end.
  EXPECT_EQ(TTaskManager::CancellationToken(), nullptr);
  TTaskManager::Start();
  auto started = TTaskManager::CancellationToken();
  ASSERT_NE(started, nullptr);
  EXPECT_FALSE(started->IsSignalled());
  TTaskManager::Stop();
  EXPECT_EQ(TTaskManager::CancellationToken(), nullptr);
  EXPECT_EQ(started.use_count(), 1);  // released by the manager
}

TEST_F(ProgressFixture, TheKeyboardGoesBackToItsControlWhenTheRunEnds) {
  // The focus is on a window the form does not track as its active
  // control: activating the form again after the shown window would pick
  // the tracked one. Every way out gives the keyboard back.
  enum class End { Normal, Cancel, Error };
  struct Case {
    End How;
    bool Shown;
  };
  const Case cases[] = {{End::Normal, false}, {End::Normal, true}, {End::Cancel, true}, {End::Error, true}};
  TTestForm<> form;
  auto* tracked = new TEdit(form.get());
  tracked->SetParent(form.get());
  tracked->SetBounds(8, 8, 100, 21);
  form->Show();
  tracked->SetFocus();
  HWND focused = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 40, 100, 21,
                                 form->Handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(focused, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.How) * 2 + c.Shown);
    SetFocus(focused);
    ASSERT_EQ(GetFocus(), focused);
    try {
      At(0);
      TProgressRun run(L"Saving...", L"", 0, 1000, true);
      At(0.5);
      UpdateProgress(L"Saving...", L"", 0, true);
      At(0.65);
      UpdateProgress(L"Saving...", L"", 10, true);
      if (c.Shown) {
        At(0.7);
        P->TimerShowTimer(nullptr);
        ASSERT_TRUE(IsWindowVisible(P->Handle()));
        SetFocus(P->ButtonCancel->Handle());
      }
      if (c.How == End::Cancel) {
        SendMessageW(P->ButtonCancel->Handle(), BM_CLICK, 0, 0);
        At(0.9);
        ASSERT_EQ(UpdateProgress(L"Saving...", L"", 20, true), prCancelled);
        // The run is closed here; the caller's end finds nothing to do.
        EXPECT_EQ(GetFocus(), focused);
        Abort();
      }
      if (c.How == End::Error) throw Exception(L"disk full");
    } catch (const Exception&) {
    }
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_EQ(GetFocus(), focused);
  }
  // A window gone meanwhile is not looked for.
  At(0);
  InitProgress(L"Saving...", L"", 0, 1000, true);
  DestroyWindow(focused);
  CloseProgress();
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

namespace {

struct TFakeTask : IXmTask, IXmTaskExecutionProgressQuery {
  std::vector<String> Calls;
  bool Report = true;
  int64_t Pos = 0;
  TTaskState State() override { return tsRunning; }
  bool HasProgressToReport() override { return Report; }
  void Abort() override { Calls.push_back(L"abort"); }
  void Pause() override { Calls.push_back(L"pause"); }
  void Resume() override { Calls.push_back(L"resume"); }
  void Restart() override { throw Exception(L"cannot restart"); }
  void WaitFor() override { Calls.push_back(L"wait"); }
  TTaskProgress GetProgress() override { return {Pos, 100, L"busy"}; }
};

struct TFakeDisplay : IProgressUI {
  std::vector<int64_t> Positions;
  std::vector<TTaskState> Old;
  void ProgressChanged(IXmTask*, const TTaskProgress& p) override { Positions.push_back(p.Position); }
  void StateChanged(IXmTask*, TTaskState old) override { Old.push_back(old); }
};

}  // namespace

TEST(TaskManager, PassesProgressAndChangeRequestsThroughItsHiddenWindow) {
  TTaskManager::Start();
  HWND w = TTaskManager::Handle();
  ASSERT_NE(w, nullptr);
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  EXPECT_STREQ(cls, L"TTaskProgressManager");
  EXPECT_FALSE(IsWindowVisible(w));
  // Not one of the desktop's windows: message-only.
  EXPECT_NE(GetAncestor(w, GA_PARENT), GetDesktopWindow());
  struct TSeek {
    HWND Wanted;
    bool Listed = false;
  } seek{w};
  EnumWindows(
      [](HWND h, LPARAM p) {
        auto* s = reinterpret_cast<TSeek*>(p);
        if (h == s->Wanted) s->Listed = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seek));
  EXPECT_FALSE(seek.Listed);
  TFakeTask task;
  TFakeDisplay display;
  TTaskManager::RegisterTask(&task, &task);
  TTaskManager::AddDisplay(&display);
  task.Pos = 42;
  EXPECT_TRUE(WaitFor([&] { return !display.Positions.empty(); }));
  EXPECT_EQ(display.Positions.back(), 42);
  TTaskManager::NotifyStateChanged(&task, tsPaused);
  TTaskManager::TProgressUIOutChannel::PostMessage(&task, tecmPause);
  TTaskManager::TProgressUIOutChannel::PostMessage(&task, tecmRestart);  // its failure is swallowed
  TTaskManager::TProgressUIOutChannel::PostMessage(&task, tecmNone);
  TTaskManager::TProgressUIOutChannel::PostMessage(&task, tecmAbort);
  EXPECT_TRUE(WaitFor([&] { return task.Calls.size() >= 2; }));
  EXPECT_EQ(task.Calls, (std::vector<String>{L"pause", L"abort"}));
  EXPECT_EQ(display.Old, std::vector<TTaskState>{tsPaused});
  TTaskManager::Stop();
  EXPECT_EQ(task.Calls.back(), L"wait");
  EXPECT_FALSE(IsWindow(w));
}
