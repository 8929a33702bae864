#pragma once
// A status bar that sizes itself to its font, and a size grip.
#include "gui/ComCtrls.h"

class TXmStatusBar : public TStatusBar {
 public:
  explicit TXmStatusBar(TComponent* owner);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  // The first panel whose rectangle holds the client point, or -1.
  int PanelAtPos(POINT p);

 protected:
  void WndProc(TMessage& m) override;
  void CreateHandleDone() override;
  void ApplyAutoSize();

 private:
  bool FAutoSize = true;
};
