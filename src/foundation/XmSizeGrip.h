#pragma once
// The size grip in the bottom-right corner of its parent.
#include "gui/Controls.h"

class TXmSizeGrip : public TWinControl {
 public:
  explicit TXmSizeGrip(TComponent* owner);
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void WndProc(TMessage& m) override;
};
