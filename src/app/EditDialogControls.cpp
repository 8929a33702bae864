/*
 * Builds controls that several dialogs share and keeps their number edits in one notation. The
 * three radio buttons are the only record of the chosen base: SetBase checks one, Base reads it
 * back, and Apply carries it to the edits listed in Edits. Those edits are not found
 * automatically, so a dialog has to put them into Edits itself. TryGetIntValue serves as the quiet
 * check before an edit is converted.
 */
#include "app/EditDialogControls.h"

#include "app/EditCommandsStrings.h"
#include "gui/GuiStrings.h"

TNumberFormatGroup::TNumberFormatGroup(TComponent* owner, TWinControl* parent, int left, int top, int width,
                                       int height)
    : TXmGroupBox(owner) {
  SetName(L"GroupBoxNumberFormat");
  SetParent(parent);
  SetBounds(left, top, width, height);
  SetCaption(LoadStr(SNumberFormat));
  auto make = [&](const wchar_t* name, int caption, int row) {
    auto* b = new TRadioButton(owner);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(LoadStr(caption));
    b->SetBounds(10, 20 + row * 22, width - 20, 17);
    b->OnClick = [this](TObject*) { Apply(); };
    return b;
  };
  RadioButtonHex = make(L"RadioButtonHex", SNumberFormatHex, 0);
  RadioButtonDec = make(L"RadioButtonDec", SNumberFormatDec, 1);
  RadioButtonOct = make(L"RadioButtonOct", SNumberFormatOct, 2);
  // Edits is still empty while the constructor runs, so no edit is touched here; an edit added
  // later takes the notation at the next Apply.
  RadioButtonHex->SetChecked(true);
}

void TNumberFormatGroup::SetBase(TOffsetBase base) {
  (base == obDec ? RadioButtonDec : base == obOct ? RadioButtonOct : RadioButtonHex)->SetChecked(true);
  // Runs even if that button was already checked, so edits added to Edits since the last choice
  // are brought into line too.
  Apply();
}

TOffsetBase TNumberFormatGroup::Base() const {
  // Hex is what remains when neither of the other two is checked.
  return RadioButtonDec->Checked() ? obDec : RadioButtonOct->Checked() ? obOct : obHex;
}

void TNumberFormatGroup::SetLowerCaseHexLetters(bool lower) {
  for (TXmNumEdit* e : Edits) e->SetValueFormatting(lower ? vfLowerCaseChars : vfUpperCaseChars);
}

void TNumberFormatGroup::Apply() {
  const TOffsetBase base = Base();
  const TXmValueType type = base == obDec ? vtDec : base == obOct ? vtOct : vtHex;
  for (TXmNumEdit* e : Edits) {
    // An entry that is no value of the old notation gives way to the last
    // valid one, which then shows in the new notation.
    int64_t v;
    // Has to come before SetValueType, while the text is still judged in the old notation: "1F" is
    // a value in hex but not in decimal.
    if (!TryGetIntValue(e, v)) e->RestoreLastValidText();
    e->SetValueType(type);
  }
}

bool TryGetIntValue(TXmNumEdit* edit, int64_t& value) {
  try {
    if (!edit->Validate(false, false)) return false;
  } catch (const EConvertError&) {
    // A text that cannot be converted counts as invalid like any other; `value` keeps what the
    // caller had in it.
    return false;
  }
  value = edit->GetIntValue();
  return true;
}

void AddOkCancelButtons(TXmForm* form, int left, int top, TButton*& ok, TButton*& cancel) {
  ok = AddControl<TButton>(form, form, L"ButtonOK", left, top, 75, 25);
  ok->SetCaption(LoadStr(SMsgDlgOK));
  ok->SetDefault(true);
  cancel = AddControl<TButton>(form, form, L"ButtonCancel", left + 81, top, 75, 25);
  cancel->SetCaption(LoadStr(SMsgDlgCancel));
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
}

TXmNumEdit* AddOffsetEdit(TXmForm* form, TWinControl* parent, const wchar_t* name, int left, int top, int width,
                          int64_t min) {
  auto* e = AddControl<TXmNumEdit>(form, parent, name, left, top, width, 21);
  e->SetValueType(vtHex);
  e->SetMinValue(static_cast<double>(min));
  e->SetMaxValue(9223372036854775807.0);
  // Starts at the lower limit, so the edit holds a valid value before anything is typed.
  e->SetIntValue(min);
  return e;
}
