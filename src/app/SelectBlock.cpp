/*
 * Lets the user enter a block as start and end or as start and length, and selects it in the hex
 * edit. The checked radio button decides which of the two values is the entered one; the other
 * edit is read-only and is recomputed when an edit is left. DoShow loads a proposal from the
 * current selection, and ButtonOKClick reads the entries again, has CheckBlock judge them and only
 * then changes the selection.
 */
#include "app/SelectBlock.h"

#include "app/EditCommandsStrings.h"
#include "app/EditDialogRules.h"
#include "foundation/XmMessageBoxes.h"

TFormSelectBlock::TFormSelectBlock(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormSelectBlock");
  SetCaption(LoadStr(SSelectBlockCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(300, 196);

  LabelStartOffset = AddControl<TLabel>(this, this, L"LabelStartOffset", 8, 11, 90, 13);
  LabelStartOffset->SetCaption(LoadStr(SSelectBlockStart));
  NumEditStartOffset = AddOffsetEdit(this, this, L"NumEditStartOffset", 104, 8, 188, 0);
  LabelStartOffset->FocusControl = NumEditStartOffset;

  RadioButtonEndOffset = AddControl<TRadioButton>(this, this, L"RadioButtonEndOffset", 8, 38, 92, 17);
  RadioButtonEndOffset->SetCaption(LoadStr(SSelectBlockEnd));
  NumEditEndOffset = AddOffsetEdit(this, this, L"NumEditEndOffset", 104, 36, 188, 0);

  RadioButtonLength = AddControl<TRadioButton>(this, this, L"RadioButtonLength", 8, 66, 92, 17);
  RadioButtonLength->SetCaption(LoadStr(SSelectBlockLength));
  NumEditLength = AddOffsetEdit(this, this, L"NumEditLength", 104, 64, 188, 1);

  // Checked before the click handlers are attached, so the handler cannot run on a half-built
  // form.
  RadioButtonEndOffset->SetChecked(true);
  RadioButtonEndOffset->OnClick = [this](TObject*) { RadioButtonEndOffsetOrLengthClick(); };
  RadioButtonLength->OnClick = [this](TObject*) { RadioButtonEndOffsetOrLengthClick(); };
  // Entering an edit chooses it.
  NumEditEndOffset->OnEnter = [this](TObject*) {
    if (!RadioButtonEndOffset->Checked()) RadioButtonEndOffset->SetChecked(true);
  };
  NumEditLength->OnEnter = [this](TObject*) {
    if (!RadioButtonLength->Checked()) RadioButtonLength->SetChecked(true);
  };
  // Leaving either edit brings the other in line with it, using the start offset as it is at that
  // moment.
  NumEditEndOffset->OnExit = [this](TObject*) { EndOffsetExit(); };
  NumEditLength->OnExit = [this](TObject*) { LengthExit(); };

  GroupBoxNumberFormat = new TNumberFormatGroup(this, this, 8, 94, 120, 90);
  GroupBoxNumberFormat->Edits = {NumEditStartOffset, NumEditEndOffset, NumEditLength};

  AddOkCancelButtons(this, 136, 164, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
}

TFormSelectBlock::~TFormSelectBlock() {
  ForgetDialog(this);
}

// Takes letter case, number base and proposed block from the hex edit at each showing. Without a
// hex edit the entries stay as they were, and OK then acts as Cancel.
void TFormSelectBlock::DoShow() {
  if (HexEdit) {
    GroupBoxNumberFormat->SetLowerCaseHexLetters(HexEdit->LowerCaseHexLetters());
    GroupBoxNumberFormat->SetBase(HexEdit->OffsetBase());
    const TBlockValues v = ProposeBlock(HexEdit->SelStart(), HexEdit->SelLength());
    NumEditStartOffset->SetIntValue(v.Start);
    NumEditEndOffset->SetIntValue(v.End);
    NumEditLength->SetIntValue(v.Length);
  }
  // Called directly to bring the read-only states and colours in line with the radio button,
  // whether or not it was clicked.
  RadioButtonEndOffsetOrLengthClick();
  // Replaces the active control the handler has just chosen: the dialog opens at the start offset.
  SetActiveControl(NumEditStartOffset);
  TXmForm::DoShow();
}

// Swaps the roles of the two edits: the active one becomes writable in window colour, the passive
// one read-only in button colour.
void TFormSelectBlock::RadioButtonEndOffsetOrLengthClick() {
  const bool end = RadioButtonEndOffset->Checked();
  TXmNumEdit* active = end ? NumEditEndOffset : NumEditLength;
  TXmNumEdit* passive = end ? NumEditLength : NumEditEndOffset;
  active->SetReadOnly(false);
  active->SetColor(clWindow);
  passive->SetReadOnly(true);
  passive->SetColor(clBtnFace);
  active->Invalidate();
  passive->Invalidate();
  // A form not yet showing cannot give the focus, so during DoShow the edit is only noted as the
  // active control.
  if (Showing() && active->CanFocus())
    active->SetFocus();
  else
    SetActiveControl(active);
}

// Runs while the user may still be typing elsewhere, so an entry that does not parse leaves the
// length unchanged and raises nothing.
void TFormSelectBlock::EndOffsetExit() {
  int64_t start, end;
  if (TryGetIntValue(NumEditStartOffset, start) && TryGetIntValue(NumEditEndOffset, end))
    NumEditLength->SetIntValue(BlockLengthFromEnd(start, end));
}

// The counterpart of EndOffsetExit: derives the end from start and length, under the same
// condition that both parse.
void TFormSelectBlock::LengthExit() {
  int64_t start, length;
  if (TryGetIntValue(NumEditStartOffset, start) && TryGetIntValue(NumEditLength, length))
    NumEditEndOffset->SetIntValue(BlockEndFromLength(start, length));
}

void TFormSelectBlock::ButtonOKClick() {
  if (!HexEdit) {
    SetModalResult(mrCancel);
    return;
  }
  // Invalid entries raise here with the edit's message; the dialog stays.
  const int64_t start = NumEditStartOffset->GetIntValue();
  int64_t end;
  if (RadioButtonLength->Checked()) {
    // The length is the chosen value: a start changed after it, or Enter
    // pressed in the length edit, must not leave an end of before.
    end = BlockEndFromLength(start, NumEditLength->GetIntValue());
    // Written back so that the end edit agrees with the block being checked, also when a message
    // keeps the dialog open.
    NumEditEndOffset->SetIntValue(end);
  } else {
    end = NumEditEndOffset->GetIntValue();
  }
  int64_t length = 0;
  // CheckBlock sets length, which is used only for bcSelect. The other two results show a message
  // and return without a modal result, so the dialog stays open for a correction.
  switch (CheckBlock(start, end, HexEdit->DataStream()->GetSize(), length)) {
    case bcStartPastEnd:
      ShowMessageBox(Format(LoadStr(SOffsetNotInFile), {NumEditStartOffset->GetText()}), L"",
                     MB_ICONINFORMATION | MB_OK);
      return;
    case bcEmpty:
      ShowMessageBox(LoadStr(SSelectBlockEmpty), L"", MB_ICONINFORMATION | MB_OK);
      return;
    case bcSelect:
      // The start goes first because moving it ends a selection, as the sector navigator's MoveTo
      // relies on; a length set before it would be lost.
      HexEdit->SetSelStart(start);
      HexEdit->SetSelLength(length);
      HexEdit->ScrollToCaret();
      SetModalResult(mrOk);
      return;
  }
}

TFormSelectBlock* GetFormSelectBlock() {
  return GetDialog<TFormSelectBlock>();
}

bool ExecuteSelectBlock(TXmHexEdit* edit) { return ShowDialogFor(GetFormSelectBlock(), edit); }
