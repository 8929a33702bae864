#pragma once
// The main window's hook on its MDI client window: cascading and tiling
// give the client its frame back, Ctrl+F6 follows the tab order, and a
// client covered by a maximised document erases nothing.
#include "foundation/XmRefreshLimiter.h"
#include "hexedit/DocumentWindowRoles.h"

class TKovMDIClientWindow : public TMDIClientWindow {
 public:
  // The owner is the main window (an MDI form whose window exists); `tabs`
  // is its frame and tab strip, which owns this hook and so outlives it.
  TKovMDIClientWindow(TComponent* owner, TDocumentTabs& tabs) : TMDIClientWindow(owner), tabs_(tabs) {}

 protected:
  void WindowMessage(TMessage& m) override;

 private:
  TDocumentTabs& tabs_;
};
