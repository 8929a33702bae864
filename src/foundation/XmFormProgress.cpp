/*
 * Arms a window at the start of a run and decides from measured progress whether to show it.
 * InitProgressUI over a non-empty range resets the state, notes the focus and disables the
 * program's other windows. Updates refresh caption and text, and at most ten times a second send a
 * message whose handler moves the bar and pumps the queue. That pumping lets the timers and the
 * Cancel button work; a click just leaves a modal result for a later update to report.
 * CloseProgressUI must end the run, as it gives back the windows and the focus.
 */
#include "foundation/XmFormProgress.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/FormsStrings.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmSystem.h"
#include "gui/GdiGuards.h"

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr UINT WM_UPDATEPROGRESS = WM_APP + 1;

// A day has 864000000000 ticks of 100 nanoseconds, so the result is in days; the form works with
// differences of it alone.
double SystemNow() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  uint64_t t = (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
  return static_cast<double>(t) / 864000000000.0;
}

TFormProgress* g_progressForm = nullptr;

// Stands for the window until a run needs it: the form is made at the first
// run, not at the program's start (its windows are a good 10 ms of it, and
// most sessions never run anything long). Runs are on the main thread only,
// so the window is made there.
class TProgressWindowHandler final : public TProgressHandler {
 public:
  void InitProgressUI(const String& caption, const String& text, int64_t min, int64_t max,
                      bool allowCancel) override {
    GetProgressForm()->InitProgressUI(caption, text, min, max, allowCancel);
  }
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t min, int64_t max,
                       bool allowCancel) override {
    return GetProgressForm()->UpdateProgressUI(caption, text, position, min, max, allowCancel);
  }
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, bool allowCancel) override {
    return GetProgressForm()->UpdateProgressUI(caption, text, position, allowCancel);
  }
  // A run that never began has no window to close.
  void CloseProgressUI() override {
    if (g_progressForm) g_progressForm->CloseProgressUI();
  }
};

TProgressWindowHandler g_windowHandler;

}  // namespace

String FormatDurationMs(int64_t ms) {
  // The duration formatter counts in 100-nanosecond ticks.
  constexpr int64_t kTicksPerMs = 10000;
  // The limit keeps the multiplication from overflowing. Negative times, which an estimate yields
  // when a run falls behind its starting position, become zero.
  ms = std::clamp<int64_t>(ms, 0, INT64_MAX / kTicksPerMs);
  return FormatDuration(ms * kTicksPerMs, 0);
}

TFormProgress::TFormProgress(TComponent* owner) : TForm(owner), Now(SystemNow) {
  SetName(L"FormProgress");
  SetBorderStyle(bsDialog);
  TCustomForm::Position = poScreenCenter;
  Font()->SetName(L"MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientSize(378, 60);

  LabelMessage = new TLabel(this);
  LabelMessage->SetName(L"LabelMessage");
  LabelMessage->SetParent(this);
  LabelMessage->SetAutoSize(false);
  LabelMessage->SetWordWrap(true);
  LabelMessage->SetBounds(8, 8, 345, 1);

  ProgressBar = new TProgressBar(this);
  ProgressBar->SetName(L"ProgressBar");
  ProgressBar->SetParent(this);
  ProgressBar->SetBounds(8, 24, 285, 13);
  // Anchored to the bottom, the bar moves down with the button and the estimate when SetText makes
  // the form higher.
  ProgressBar->SetAnchors(akLeft | akBottom);

  ButtonCancel = new TButton(this);
  ButtonCancel->SetName(L"ButtonCancel");
  ButtonCancel->SetParent(this);
  ButtonCancel->SetCaption(LoadStr(SProgressCancel));
  ButtonCancel->SetBounds(298, 24, 75, 23);
  ButtonCancel->SetAnchors(akLeft | akBottom);
  ButtonCancel->Cancel = true;
  ButtonCancel->SetDefault(true);
  ButtonCancel->OnClick = [this](TObject* s) { ButtonCancelClick(s); };

  LabelEstimatedDuration = new TLabel(this);
  LabelEstimatedDuration->SetName(L"LabelEstimatedDuration");
  LabelEstimatedDuration->SetParent(this);
  LabelEstimatedDuration->SetAutoSize(false);
  LabelEstimatedDuration->SetBounds(8, 42, 285, 13);
  LabelEstimatedDuration->SetAnchors(akLeft | akBottom);

  TimerShow = new TTimer(this);
  TimerShow->SetEnabled(false);
  TimerShow->SetInterval(200);
  TimerShow->OnTimer = [this](TObject* s) { TimerShowTimer(s); };
  TimerEstimate = new TTimer(this);
  TimerEstimate->SetEnabled(false);
  TimerEstimate->SetInterval(2500);
  TimerEstimate->OnTimer = [this](TObject* s) { TimerEstimateTimer(s); };

  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  // Comes last because it reads the finished client height and the width of the bar.
  FormCreate(this);
}

TFormProgress::~TFormProgress() {
  if (FHasWindowList) EnableTaskWindows(FWindowList);
  // Runs after the window is gone (the program's end) are silent.
  if (GetProgressHandler() == this || GetProgressHandler() == &g_windowHandler) SetProgressHandler(nullptr);
  if (g_progressForm == this) g_progressForm = nullptr;
}

void TFormProgress::FormCreate(TObject*) {
  FMinimumHeight = ClientHeight();
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(ProgressBar->Width());
}

void TFormProgress::SetAllowClose(bool allow) {
  FAllowClose = allow;
  ButtonCancel->SetEnabled(allow);
  EnableSystemMenuClose(Handle(), allow);
}

void TFormProgress::SetMinMax(int64_t min, int64_t max) {
  FMin = min;
  FMax = max;
  FProgressDivisor = static_cast<double>(max - min) / ProgressBar->Max();
}

void TFormProgress::SetText(const String& text) {
  if (text == LabelMessage->Caption()) return;
  int h = 0, w = LabelMessage->Width();
  if (!text.empty()) {
    RECT r{0, 0, LabelMessage->Width(), 0};
    {
      const TScreenDC dc;
      const TSelectedObject font(dc, LabelMessage->Font()->Handle());
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    h = r.bottom - r.top;
    w = r.right - r.left;
  }
  LabelMessage->SetBounds(LabelMessage->Left(), LabelMessage->Top(), w, h);
  LabelMessage->SetCaption(text);
  SetClientHeight(FMinimumHeight + h);
}

double TFormProgress::ProgressBarFactor(int64_t p, int64_t r) {
  if (r == 0 || p > r) return 1.0;
  return 0.85 + 0.15 * std::pow(static_cast<double>(p) / static_cast<double>(r), 5);
}

void TFormProgress::SetPosition(int64_t value) {
  KOV_ASSERT(value >= FMin && value <= FMax);
  FPosition = value;
  if (FProgressDivisor == 0) return;
  int64_t p = value - FMin, r = FMax - FMin;
  // Over a range of 0 to 2850 and a bar of 285 steps the divisor is 10, so position 1425 puts the
  // bar at 122 instead of 143.
  ProgressBar->SetPosition(static_cast<int>(std::llround(p * ProgressBarFactor(p, r) / FProgressDivisor)));
}

void TFormProgress::InitProgressUI(const String& caption, const String& text, int64_t min, int64_t max,
                                   bool allowCancel) {
  // Every run starts from clean state, also one over an empty range (which
  // arms nothing).
  TimerShow->SetEnabled(false);
  TimerEstimate->SetEnabled(false);
  FEstimating = false;
  FReinitForm = false;
  SetModalResult(mrNone);
  if (max - min <= 0) {
    // With the run unarmed and FMax equal to min, updates answer from the position alone and touch
    // no window.
    FArmed = false;
    FMin = FMax = FPosition = min;
    FProgressDivisor = 0;
    return;
  }
  FArmed = true;
  // Setting the moment 0.2 s ahead holds the first message back until 0.3 s after the start; a
  // shorter run does not even start the timers.
  FLastUpdateMoment = Now() + 0.2 * kSecond;
  SetCaption(caption);
  SetText(text);
  SetMinMax(min, max);
  LabelEstimatedDuration->SetCaption(L"");
  SetEnabled(true);
  if (HandleAllocated()) EnableWindow(Handle(), TRUE);
  SetAllowClose(allowCancel);
  SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetPopupOwnerWindow()));
  // A run armed again while it holds the program keeps the window saved
  // before it (the focus is gone by now).
  if (!FHasWindowList) FFocusedWindow = GetFocus();
  // The previous list has to be released before it is overwritten, or its windows could no longer
  // be enabled.
  if (FHasWindowList) EnableTaskWindows(FWindowList);
  FWindowList = DisableTaskWindows(Handle());
  FHasWindowList = true;
}

int TFormProgress::UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t min,
                                    int64_t max, bool allowCancel) {
  // After a cancel FArmed is already false, but FReinitForm lets updates through so that the
  // window can come back.
  if (!FArmed && !FReinitForm) return position >= FMax ? prReachedMax : prContinue;
  // Updates come for every block of a run: asking the window for its text
  // (two round trips to the system) each time cost more than the work.
  if (caption != text_) SetCaption(caption);
  SetText(text);
  double now = Now();
  // Within 0.1 s of the last message the call ends here with the modal result as it stands; range,
  // bar and queue wait for a later update.
  if (now - FLastUpdateMoment < 0.1 * kSecond) return ModalResult();
  FLastUpdateMoment = now;
  if (max - min > 0) SetMinMax(min, max);
  SetAllowClose(allowCancel);
  return static_cast<int>(SendMessageW(Handle(), WM_UPDATEPROGRESS, 0, static_cast<LPARAM>(position)));
}

int TFormProgress::UpdateProgressUI(const String& caption, const String& text, int64_t position, bool allowCancel) {
  if (!FArmed && !FReinitForm) return position >= FMax ? prReachedMax : prContinue;
  // Updates come for every block of a run: asking the window for its text
  // (two round trips to the system) each time cost more than the work.
  if (caption != text_) SetCaption(caption);
  SetText(text);
  double now = Now();
  if (now - FLastUpdateMoment < 0.1 * kSecond) return ModalResult();
  FLastUpdateMoment = now;
  SetAllowClose(allowCancel);
  return static_cast<int>(SendMessageW(Handle(), WM_UPDATEPROGRESS, 0, static_cast<LPARAM>(position)));
}

void TFormProgress::WMUpdateProgress(TMessage& m) {
  int64_t position = static_cast<int64_t>(m.LParam);
  // A caller that goes on after prCancelled gets a new run over the old range, with the windows
  // disabled again.
  if (FReinitForm) InitProgressUI(Caption(), LabelMessage->Caption(), FMin, FMax, FAllowClose);
  // The speed is measured from the first position that arrives, so work done before it does not
  // distort the estimate.
  if (!FEstimating) {
    FStartPos = position;
    FStartTime = Now();
    FEstimating = true;
    TimerShow->SetEnabled(true);
    TimerEstimate->SetEnabled(true);
  }
  int answer = ModalResult();
  // The click was handled while messages were pumped and is found here later. The program is
  // released before the caller hears of the cancel.
  if (answer == mrCancel) {
    CloseProgressUI();
    FReinitForm = true;
    m.Result = prCancelled;
    return;
  }
  SetPosition(position);
  if (position == FMax) {
    FAllowClose = true;
    answer = prReachedMax;
  }
  // The result is fixed before the pumping, so a click handled there is reported by a later
  // update.
  m.Result = answer;
  Application->ProcessMessages();
}

void TFormProgress::TimerShowTimer(TObject*) {
  int64_t done = FPosition - FStartPos;
  if (done <= 0) return;
  TimerShow->SetEnabled(false);
  // Remaining work at the speed so far: 50 of 1000 units in 0.2 s leave 0.2 * 950 / 50 = 3.8 s, so
  // the window is shown, whereas 400 units leave 0.3 s and it stays hidden. The timer is off by
  // now, so the question is not asked again in this run.
  double estimate = (Now() - FStartTime) * static_cast<double>((FMax - FStartPos) - done) / static_cast<double>(done);
  if (estimate > 0.5 * kSecond) {
    if (FHasWindowList) EnableTaskWindows(FWindowList);
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetPopupOwnerWindow()));
    FWindowList = DisableTaskWindows(Handle());
    FHasWindowList = true;
    Show();
  }
}

void TFormProgress::TimerEstimateTimer(TObject*) {
  int64_t elapsed = std::llround((Now() - FStartTime) * 86400000.0);
  int64_t done = FPosition - FStartPos;
  int64_t total = FMax - FStartPos;
  if (done == 0) {
    LabelEstimatedDuration->Hide();
    return;
  }
  LabelEstimatedDuration->Show();
  // 10000 ms for 250 of 1000 units give 10000 * 750 / 250 = 30000 ms.
  int64_t remaining = std::llround(static_cast<double>(elapsed) * static_cast<double>(total - done) / done);
  LabelEstimatedDuration->SetCaption(Format(LoadStr(SProgressRemainingTime), {FormatDurationMs(remaining)}));
}

// Leaves the request for WMUpdateProgress; the disabled form takes no second click until the run
// is closed or started anew.
void TFormProgress::ButtonCancelClick(TObject*) {
  SetModalResult(mrCancel);
  SetEnabled(false);
}

void TFormProgress::FormCloseQuery(TObject*, bool& canClose) { canClose = FAllowClose; }

// Closing the window counts as pressing Cancel: caNone keeps the form, and the update that finds
// the modal result ends the run.
void TFormProgress::FormClose(TObject*, TCloseAction& action) {
  action = caNone;
  ButtonCancel->Click();
}

void TFormProgress::CloseProgressUI() {
  TimerShow->SetEnabled(false);
  TimerEstimate->SetEnabled(false);
  FEstimating = false;
  // The other windows are enabled before this one is hidden; otherwise Windows would find none of
  // them to activate and could bring another program to the front.
  if (FHasWindowList) {
    EnableTaskWindows(FWindowList);
    FWindowList.clear();
    FHasWindowList = false;
  }
  Hide();
  LabelEstimatedDuration->SetCaption(L"");
  SetModalResult(mrNone);
  SetEnabled(true);
  FArmed = false;
  // Comes after the enabling, because RestoreFocus passes over disabled windows.
  RestoreFocus();
}

void TFormProgress::RestoreFocus() {
  HWND w = FFocusedWindow;
  FFocusedWindow = nullptr;
  // A window closed or hidden by the run, or one still disabled (an outer
  // modal dialog's owner), gets nothing.
  if (!w || !IsWindow(w) || !IsWindowVisible(w) || !IsWindowEnabled(w) || !IsWindowEnabled(GetAncestor(w, GA_ROOT)))
    return;
  if (GetFocus() != w) ::SetFocus(w);
}

void TFormProgress::WndProc(TMessage& m) {
  if (m.Msg == WM_UPDATEPROGRESS) {
    WMUpdateProgress(m);
    return;
  }
  TForm::WndProc(m);
}

TFormProgress* GetProgressForm() {
  if (!g_progressForm) g_progressForm = new TFormProgress(Application);
  return g_progressForm;
}

void InstallProgressWindow() { SetProgressHandler(&g_windowHandler); }
