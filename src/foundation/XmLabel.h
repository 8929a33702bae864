#pragma once
// A label that hides its accelerator underline like the system does.
#include "gui/StdCtrls.h"

class TXmLabel : public TLabel {
 public:
  explicit TXmLabel(TComponent* owner) : TLabel(owner) {}

 protected:
  String GetLabelText() override;
  void WndProc(TMessage& m) override;
};
