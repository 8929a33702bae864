#pragma once
// The progress interface every long operation reports through. The progress
// window plugs itself in with SetProgressHandler; without it a run never
// cancels, which keeps the data layer usable (and testable) without a GUI.
#include <cstdint>

#include "rtl/SysUtils.h"

// Results of UpdateProgress.
constexpr int prContinue = 0;   // go on
constexpr int prReachedMax = 1; // this update reached the maximum
constexpr int prCancelled = 2;  // the user cancelled

class TProgressHandler {
 public:
  virtual ~TProgressHandler() = default;
  virtual void InitProgressUI(const String& caption, const String& text, int64_t min, int64_t max,
                              bool allowCancel) = 0;
  virtual int UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t min,
                               int64_t max, bool allowCancel) = 0;
  virtual int UpdateProgressUI(const String& caption, const String& text, int64_t position, bool allowCancel) = 0;
  virtual void CloseProgressUI() = 0;
};

// nullptr restores the default handler. Returns the previous one.
TProgressHandler* SetProgressHandler(TProgressHandler* handler);
TProgressHandler* GetProgressHandler();

void InitProgress(const String& caption, const String& text, int64_t min, int64_t max, bool allowCancel);
int UpdateProgress(const String& caption, const String& text, int64_t position, int64_t min, int64_t max,
                   bool allowCancel);
int UpdateProgress(const String& caption, const String& text, int64_t position, bool allowCancel);
void CloseProgress();

// Closes the run on every way out of a scope.
class TProgressRun {
 public:
  TProgressRun(const String& caption, const String& text, int64_t min, int64_t max, bool allowCancel) {
    InitProgress(caption, text, min, max, allowCancel);
  }
  ~TProgressRun() { CloseProgress(); }
  TProgressRun(const TProgressRun&) = delete;
  TProgressRun& operator=(const TProgressRun&) = delete;
};
