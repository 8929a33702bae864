#pragma once
// The program's main window.
#include "foundation/XmForms.h"

class TFormMain : public TXmForm {
 public:
  // Chooses where the settings live; a failure there raises and the program
  // cannot go on.
  explicit TFormMain(TComponent* owner);

 protected:
  void CreateWnd() override;
};
