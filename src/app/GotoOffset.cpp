/*
 * Builds the dialog in code and turns the typed number into a caret move. Showing it copies the
 * hex edit's offset base and letter case into the number format group. OK has GotoOffsetTarget
 * resolve the number against the caret and stream size, then acts on the kind of target it gets
 * back. HexEdit is read at both moments, so it has to be set before the dialog is shown.
 */
#include "app/GotoOffset.h"

#include "app/EditCommandsStrings.h"
#include "app/EditDialogRules.h"
#include "foundation/XmMessageBoxes.h"

TFormGotoOffset::TFormGotoOffset(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormGotoOffset");
  SetCaption(LoadStr(SGotoCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(300, 166);

  LabelOffset = AddControl<TLabel>(this, this, L"LabelOffset", 8, 11, 60, 13);
  LabelOffset->SetCaption(LoadStr(SGotoOffsetLabel));
  NumEditOffset = AddOffsetEdit(this, this, L"NumEditOffset", 72, 8, 220, 0);
  LabelOffset->FocusControl = NumEditOffset;

  GroupBoxNumberFormat = new TNumberFormatGroup(this, this, 8, 38, 120, 90);
  GroupBoxNumberFormat->Edits = {NumEditOffset};

  RadioGroupRelativeOffset = AddControl<TXmRadioGroup>(this, this, L"RadioGroupRelativeOffset", 136, 38, 156, 90);
  RadioGroupRelativeOffset->SetCaption(LoadStr(SGotoRelativeTo));
  // The order of these items is a contract: OK casts the item index straight to TGotoRelation, so
  // a reordered list would resolve offsets from the wrong place.
  for (int id : {SGotoFromBegin, SGotoFromCurrent, SGotoFromEnd}) RadioGroupRelativeOffset->Items().Add(LoadStr(id));
  RadioGroupRelativeOffset->ItemsChanged();
  RadioGroupRelativeOffset->SetItemIndex(grBegin);

  AddOkCancelButtons(this, 136, 134, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
}

TFormGotoOffset::~TFormGotoOffset() {
  ForgetDialog(this);
}

void TFormGotoOffset::DoShow() {
  if (HexEdit) {
    GroupBoxNumberFormat->SetLowerCaseHexLetters(HexEdit->LowerCaseHexLetters());
    GroupBoxNumberFormat->SetBase(HexEdit->OffsetBase());
  }
  SetActiveControl(NumEditOffset);
  NumEditOffset->SelectAll();
  TXmForm::DoShow();
}

void TFormGotoOffset::ButtonOKClick() {
  if (!HexEdit) {
    SetModalResult(mrCancel);
    return;
  }
  // An invalid entry raises here with the edit's message; the dialog stays.
  const int64_t value = NumEditOffset->GetIntValue();
  const TGotoTarget target =
      GotoOffsetTarget(value, static_cast<TGotoRelation>(RadioGroupRelativeOffset->ItemIndex()),
                       HexEdit->SelStart(), HexEdit->DataStream()->GetSize());
  switch (target.Kind) {
    case gtPastEnd:
      // The offset is shown in the base chosen in the dialog, and returning without a modal result
      // keeps the dialog open for another entry.
      ShowMessageBox(Format(LoadStr(SOffsetNotInFile),
                            {FormatUnsignedTarget(target.Requested, GroupBoxNumberFormat->Base(),
                                                  HexEdit->LowerCaseHexLetters())}),
                     L"", MB_ICONINFORMATION | MB_OK);
      return;
    case gtBeforeStart:
      // Before the first byte there is nowhere to go: the caret stays.
      break;
    case gtInside:
      HexEdit->SetSelStart(target.Offset);
      HexEdit->ScrollToCaret();
      break;
  }
  // Reached for gtBeforeStart as well as gtInside, so mrOk doesn't prove that the caret moved.
  SetModalResult(mrOk);
}

TFormGotoOffset* GetFormGotoOffset() {
  return GetDialog<TFormGotoOffset>();
}

bool ExecuteGotoOffset(TXmHexEdit* edit) { return ShowDialogFor(GetFormGotoOffset(), edit); }
