#pragma once
// The main window's hook on its MDI client window: cascading and tiling
// give the client its frame back, Ctrl+F6 follows the tab order, and a
// client covered by a maximised document erases nothing.
#include "foundation/XmRefreshLimiter.h"

class TKovMDIClientWindow : public TMDIClientWindow {
 public:
  // The owner is the main window (an MDI form whose window exists).
  explicit TKovMDIClientWindow(TComponent* owner) : TMDIClientWindow(owner) {}

 protected:
  void WindowMessage(TMessage& m) override;
};
