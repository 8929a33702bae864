/*
 * Forwards the free progress functions to whichever handler is installed, through one shared
 * pointer that is never null. Until a handler is set, and again after nullptr is set, the silent
 * one answers: it draws nothing and only compares positions with the maximum of the run. The
 * installed handler is not owned here, so it has to be uninstalled before it is destroyed.
 */
#include "foundation/XmProgress.h"

namespace {

// Never cancels; reports reaching the maximum like the window does.
class TSilentProgress : public TProgressHandler {
 public:
  void InitProgressUI(const String&, const String&, int64_t min, int64_t max, bool) override {
    max_ = max;
  }
  int UpdateProgressUI(const String&, const String&, int64_t position, int64_t min, int64_t max, bool) override {
    // Like the window: an update without a range keeps the run's range.
    if (max - min > 0) max_ = max;
    return position >= max_ ? prReachedMax : prContinue;
  }
  int UpdateProgressUI(const String&, const String&, int64_t position, bool) override {
    return position >= max_ ? prReachedMax : prContinue;
  }
  void CloseProgressUI() override {}

 private:
  // Until a run sets a maximum this is 0, so an update at position 0 already answers prReachedMax.
  int64_t max_ = 0;
};

TSilentProgress g_silent;
TProgressHandler* g_handler = &g_silent;

}  // namespace

TProgressHandler* SetProgressHandler(TProgressHandler* handler) {
  // The silent handler is reported as nullptr, so handing the result back in a later call restores
  // the earlier state.
  TProgressHandler* old = g_handler == &g_silent ? nullptr : g_handler;
  g_handler = handler ? handler : &g_silent;
  return old;
}

TProgressHandler* GetProgressHandler() { return g_handler; }

void InitProgress(const String& caption, const String& text, int64_t min, int64_t max, bool allowCancel) {
  g_handler->InitProgressUI(caption, text, min, max, allowCancel);
}

int UpdateProgress(const String& caption, const String& text, int64_t position, int64_t min, int64_t max,
                   bool allowCancel) {
  return g_handler->UpdateProgressUI(caption, text, position, min, max, allowCancel);
}

int UpdateProgress(const String& caption, const String& text, int64_t position, bool allowCancel) {
  return g_handler->UpdateProgressUI(caption, text, position, allowCancel);
}

void CloseProgress() { g_handler->CloseProgressUI(); }
