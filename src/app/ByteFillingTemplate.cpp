/*
 * Builds the controls that the byte filling dialogs share and turns their state into a pass for
 * the filling engine. The radio buttons decide which inputs are enabled and, in ReadPass, whether
 * the range edits are read at all. For a running fill it supplies a callback that adds the bytes
 * written to ProgressBase and unwinds the run when the user cancels. Totals and positions that
 * exceed 64 bits stick at the maximum instead of wrapping to a negative number.
 */
#include "app/ByteFillingTemplate.h"

#include <limits>

#include "app/EditCommandsStrings.h"
#include "foundation/XmProgress.h"

// Meant for operands that are not negative: 2^40 * 2^30 gives 2^63 - 1, but a product too far
// below zero would give that maximum as well.
int64_t SaturatingProduct(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

TFormByteFillingTemplate::TFormByteFillingTemplate(TComponent* owner) : TXmForm(owner) {
  SetBorderStyle(bsDialog);
  Position = poScreenCenter;

  GroupBoxFillPattern = AddControl<TXmGroupBox>(this, this, L"GroupBoxFillPattern", 8, 8, 250, 100);
  RadioButtonHexValues = AddControl<TRadioButton>(this, GroupBoxFillPattern, L"RadioButtonHexValues", 10, 22, 100, 17);
  RadioButtonHexValues->SetCaption(LoadStr(SFillHexValues));
  EditHexValues = AddControl<TEdit>(this, GroupBoxFillPattern, L"EditHexValues", 112, 20, 128, 21);
  RadioButtonRandomBytes =
      AddControl<TRadioButton>(this, GroupBoxFillPattern, L"RadioButtonRandomBytes", 10, 48, 120, 17);
  RadioButtonRandomBytes->SetCaption(LoadStr(SFillRandomBytes));
  LabelRange = AddControl<TLabel>(this, GroupBoxFillPattern, L"LabelRange", 28, 73, 90, 13);
  LabelRange->SetCaption(LoadStr(SFillRange));
  NumEditMin = AddControl<TXmNumEdit>(this, GroupBoxFillPattern, L"NumEditMin", 132, 70, 46, 21);
  LabelHyphen = AddControl<TLabel>(this, GroupBoxFillPattern, L"LabelHyphen", 184, 73, 8, 13);
  LabelHyphen->SetCaption(LoadStr(SFillHyphen));
  NumEditMax = AddControl<TXmNumEdit>(this, GroupBoxFillPattern, L"NumEditMax", 194, 70, 46, 21);
  for (TXmNumEdit* e : {NumEditMin, NumEditMax}) {
    e->SetValueType(vtDec);
    e->SetMinValue(0);
    e->SetMaxValue(255);
  }
  NumEditMin->SetIntValue(0);
  NumEditMax->SetIntValue(255);
  RadioButtonHexValues->SetChecked(true);
  RadioButtonHexValues->OnClick = [this](TObject* s) { RadioButtonClick(s); };
  RadioButtonRandomBytes->OnClick = [this](TObject* s) { RadioButtonClick(s); };
  // The click handlers are attached after the button is checked, so the first enabled state is set
  // by a direct call.
  RadioButtonClick(RadioButtonHexValues);

  CheckBoxDirectWriteIrrevocably = AddControl<TCheckBox>(this, this, L"CheckBoxDirectWriteIrrevocably", 8, 0, 200, 17);
  CheckBoxDirectWriteIrrevocably->SetCaption(LoadStr(SFillDirectWrite));
  CheckBoxDirectWriteIrrevocably->SetVisible(false);

  AddOkCancelButtons(this, 0, 0, ButtonOK, ButtonCancel);
}

// Goes by the sender and not by the checked state; a sender that is neither button disables both
// groups.
void TFormByteFillingTemplate::RadioButtonClick(TObject* sender) {
  const bool pattern = sender == RadioButtonHexValues;
  const bool random = sender == RadioButtonRandomBytes;
  EditHexValues->SetEnabled(pattern);
  for (TControl* c : std::initializer_list<TControl*>{LabelRange, NumEditMin, LabelHyphen, NumEditMax})
    c->SetEnabled(random);
}

void TFormByteFillingTemplate::DoShow() {
  for (TXmNumEdit* e : {NumEditMin, NumEditMax})
    e->SetValueFormatting(LowerCaseHexLetters ? vfLowerCaseChars : vfUpperCaseChars);
  // Derived anew from the checked button, so a choice made in code before showing counts even if
  // it raised no click.
  RadioButtonClick(RadioButtonRandomBytes->Checked() ? RadioButtonRandomBytes : RadioButtonHexValues);
  TXmForm::DoShow();
}

void TFormByteFillingTemplate::ReadPass(TPass& pass) {
  const bool random = RadioButtonRandomBytes->Checked();
  // A pattern pass keeps this full range and leaves the edits unread, so a bad number in the
  // disabled controls can't stop it.
  int min = 0, max = 255;
  if (random) {
    // Values outside 0..255 raise here with the edit's message.
    min = static_cast<int>(NumEditMin->GetIntValue());
    max = static_cast<int>(NumEditMax->GetIntValue());
  }
  MakePass(pass, EditHexValues->GetText(), random, min, max);
}

TFillProgressEvent TFormByteFillingTemplate::ProgressCallback(const String& caption) {
  // Holds the caption by copy but the form by pointer, so the form must outlive the run.
  // ProgressBase is read at each call, so a change to it between passes takes effect at once.
  return [this, caption](int64_t written) {
    int64_t position;
    if (__builtin_add_overflow(ProgressBase, written, &position)) position = std::numeric_limits<int64_t>::max();
    if (UpdateProgress(caption, L"", position, true) == prCancelled) Abort();
  };
}
