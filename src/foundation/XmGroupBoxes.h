#pragma once
// Group boxes that paint their whole background themselves (no flicker).
#include "gui/ExtCtrls.h"

class TXmGroupBox : public TGroupBox {
 public:
  explicit TXmGroupBox(TComponent* owner) : TGroupBox(owner) {}

 protected:
  void Paint() override { PaintFlickerFree(); }
};

class TXmRadioGroup : public TRadioGroup {
 public:
  explicit TXmRadioGroup(TComponent* owner) : TRadioGroup(owner) {}

 protected:
  void Paint() override { PaintFlickerFree(); }
};
