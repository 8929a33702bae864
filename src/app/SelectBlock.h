#pragma once
// "Select block": selects the bytes from a start offset to an end offset,
// or a number of bytes from the start offset.
#include "app/EditDialogControls.h"
#include "hexedit/XmHexEdit.h"

class TFormSelectBlock : public TXmForm {
 public:
  explicit TFormSelectBlock(TComponent* owner);
  ~TFormSelectBlock() override;

  TXmHexEdit* HexEdit = nullptr;

  TLabel* LabelStartOffset;
  TXmNumEdit* NumEditStartOffset;
  TRadioButton* RadioButtonEndOffset;
  TXmNumEdit* NumEditEndOffset;
  TRadioButton* RadioButtonLength;
  TXmNumEdit* NumEditLength;
  TNumberFormatGroup* GroupBoxNumberFormat;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  // The edit of the checked radio button is writable and takes the focus,
  // the other is read-only.
  void RadioButtonEndOffsetOrLengthClick();
  void ButtonOKClick();

 protected:
  void DoShow() override;

 private:
  void EndOffsetExit();
  void LengthExit();
};

TFormSelectBlock* GetFormSelectBlock();
// Shows the dialog for the hex edit; true when a block was selected.
bool ExecuteSelectBlock(TXmHexEdit* edit);
