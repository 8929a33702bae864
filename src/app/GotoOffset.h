#pragma once
// "Go to": moves the caret of a hex edit to an offset from the start, from
// the caret or backwards from the end.
#include "app/EditDialogControls.h"
#include "gui/ExtCtrls.h"
#include "hexedit/XmHexEdit.h"

class TFormGotoOffset : public TXmForm {
 public:
  explicit TFormGotoOffset(TComponent* owner);
  ~TFormGotoOffset() override;

  // The control the dialog acts on while it is shown (null: OK has no effect).
  TXmHexEdit* HexEdit = nullptr;

  TLabel* LabelOffset;
  TXmNumEdit* NumEditOffset;
  TNumberFormatGroup* GroupBoxNumberFormat;
  TXmRadioGroup* RadioGroupRelativeOffset;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  void ButtonOKClick();

 protected:
  void DoShow() override;
};

// The one dialog, created on first use and owned by the application.
TFormGotoOffset* GetFormGotoOffset();
// Shows the dialog for the hex edit; true when it was confirmed.
bool ExecuteGotoOffset(TXmHexEdit* edit);
