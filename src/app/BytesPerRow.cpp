/*
 * A modal dialog that edits the row width of one hex edit. Showing it loads the current width from
 * HexEdit, and OK writes the new one back before the modal result is set. HexEdit may be null; the
 * dialog then changes nothing outside itself.
 */
#include "app/BytesPerRow.h"

#include "app/EditCommandsStrings.h"

TFormBytesPerRow::TFormBytesPerRow(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormBytesPerRow");
  SetCaption(LoadStr(SCmdBytesPerRow));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(246, 72);

  LabelBytesPerRow = AddControl<TLabel>(this, this, L"LabelBytesPerRow", 8, 11, 100, 13);
  LabelBytesPerRow->SetCaption(LoadStr(SBytesPerRowLabel));
  NumEditBytesPerRow = AddControl<TXmNumEdit>(this, this, L"NumEditBytesPerRow", 112, 8, 126, 21);
  NumEditBytesPerRow->SetValueType(vtDec);
  NumEditBytesPerRow->SetMinValue(MinBytesPerRow);
  NumEditBytesPerRow->SetMaxValue(MaxBytesPerRow);
  // Stands until DoShow finds a hex edit to take the width from.
  NumEditBytesPerRow->SetIntValue(16);
  LabelBytesPerRow->FocusControl = NumEditBytesPerRow;

  AddOkCancelButtons(this, 82, 40, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
}

TFormBytesPerRow::~TFormBytesPerRow() {
  ForgetDialog(this);
}

void TFormBytesPerRow::DoShow() {
  if (HexEdit) {
    NumEditBytesPerRow->SetValueFormatting(HexEdit->LowerCaseHexLetters() ? vfLowerCaseChars : vfUpperCaseChars);
    NumEditBytesPerRow->SetIntValue(HexEdit->BytesPerRow());
  }
  SetActiveControl(NumEditBytesPerRow);
  // With the whole number selected, typing replaces it at once.
  NumEditBytesPerRow->SelectAll();
  TXmForm::DoShow();
}

void TFormBytesPerRow::ButtonOKClick() {
  // A value outside 1..4096 raises here with the edit's message.
  const int64_t value = NumEditBytesPerRow->GetIntValue();
  // The limits on the edit keep the value small enough for the cast to int. A raise above skips
  // both this and the modal result, so the dialog stays open.
  if (HexEdit) HexEdit->SetBytesPerRow(static_cast<int>(value));
  SetModalResult(mrOk);
}

TFormBytesPerRow* GetFormBytesPerRow() {
  return GetDialog<TFormBytesPerRow>();
}

bool ExecuteBytesPerRow(TXmHexEdit* edit) { return ShowDialogFor(GetFormBytesPerRow(), edit); }
