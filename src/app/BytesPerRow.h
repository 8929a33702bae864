#pragma once
// "Bytes per row": the row width of a hex edit, 1 to 4096 bytes.
#include "app/EditDialogControls.h"
#include "hexedit/XmHexEdit.h"

class TFormBytesPerRow : public TXmForm {
 public:
  explicit TFormBytesPerRow(TComponent* owner);
  ~TFormBytesPerRow() override;

  TXmHexEdit* HexEdit = nullptr;

  TLabel* LabelBytesPerRow;
  TXmNumEdit* NumEditBytesPerRow;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  void ButtonOKClick();

 protected:
  void DoShow() override;
};

TFormBytesPerRow* GetFormBytesPerRow();
// Shows the dialog for the hex edit; true when the width was set.
bool ExecuteBytesPerRow(TXmHexEdit* edit);
