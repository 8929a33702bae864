#pragma once
// The one progress window of long operations: shown only when a run takes
// noticeably long, estimates the remaining time, and keeps the rest of the
// program disabled while a run lasts.
#include <functional>

#include "foundation/XmProgress.h"
#include "gui/ComCtrls.h"
#include "gui/Forms.h"

class TFormProgress : public TForm, public TProgressHandler {
 public:
  explicit TFormProgress(TComponent* owner);
  ~TFormProgress() override;

  void InitProgressUI(const String& caption, const String& text, int64_t min, int64_t max,
                      bool allowCancel) override;
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t min, int64_t max,
                       bool allowCancel) override;
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, bool allowCancel) override;
  void CloseProgressUI() override;

  void SetMinMax(int64_t min, int64_t max);
  void SetText(const String& text);
  void SetAllowClose(bool allow);
  int64_t Max() const { return FMax; }
  int64_t Min() const { return FMin; }
  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t value);
  int64_t StartPos() const { return FStartPos; }
  void SetStartPos(int64_t v) { FStartPos = v; }
  double StartTime() const { return FStartTime; }
  void SetStartTime(double v) { FStartTime = v; }
  // The bar's share of the true fraction p / r (85 % for most of a run).
  static double ProgressBarFactor(int64_t p, int64_t r);

  // The clock in days; tests replace it.
  std::function<double()> Now;

  TLabel* LabelMessage;
  TProgressBar* ProgressBar;
  TButton* ButtonCancel;
  TLabel* LabelEstimatedDuration;
  TTimer* TimerShow;
  TTimer* TimerEstimate;

  // The timers' work, callable directly.
  void TimerShowTimer(TObject* sender);
  void TimerEstimateTimer(TObject* sender);
  void ButtonCancelClick(TObject* sender);

 protected:
  void WndProc(TMessage& m) override;
  void WMUpdateProgress(TMessage& m);
  void FormCreate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormCloseQuery(TObject* sender, bool& canClose);

 private:
  int FMinimumHeight = 0;
  int64_t FMax = 0;
  int64_t FMin = 0;
  double FProgressDivisor = 0;
  int64_t FPosition = 0;
  int64_t FStartPos = 0;
  double FStartTime = 0;
  TTaskWindowList FWindowList;
  bool FHasWindowList = false;
  bool FReinitForm = false;
  bool FAllowClose = false;
  double FLastUpdateMoment = 0;
  // False after an Init over an empty range: updates of such a run only
  // report reaching the end.
  bool FArmed = false;
  bool FEstimating = false;
  // The window that had the keyboard when the run began: disabling the
  // program takes the focus away, and re-enabling it gives nothing back.
  HWND FFocusedWindow = nullptr;
  void RestoreFocus();
};

// The single progress window, created on first use and owned by the application.
TFormProgress* GetProgressForm();
// Makes the progress window the handler of InitProgress/UpdateProgress/CloseProgress;
// the window itself is made by the first run.
void InstallProgressWindow();

// "1 sec", "2 min 5 sec": the shell's time-interval text; above 4294967295 ms
// "Exceedingly long".
String FormatDurationMs(int64_t milliseconds);
