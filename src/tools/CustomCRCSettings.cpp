/*
 * Edits the parameters of a custom CRC and keeps them in a store. The constructor loads the
 * controls from the store and the destructor writes them back, so saving happens when the form is
 * destroyed, not when OK is clicked. ApplyWidth fits the three hex edits to the chosen width after
 * a click on a width, after SetSettings and on show. Values are read through EditValue, which
 * keeps the edits from showing a correction message.
 */
#include "tools/CustomCRCSettings.h"

#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmCustomCRCOptionsStore.h"

using namespace tooldialogs;

namespace {

// Not owned: whoever sets it keeps it alive until it is replaced, and a form destroyed in the
// meantime still writes to it.
TCustomCRCSettingsStore* g_store = nullptr;

// The store in force now, or nullptr (nothing read or kept).
TCustomCRCSettingsStore* Store() {
  if (g_store) return g_store;
  if (!TXmApplication::Initialized()) return nullptr;
  // Created on the first call that gets this far, thus not before the application is initialised,
  // and then kept for the rest of the run.
  static TOptionsCustomCRCSettingsStore options(GetAppOptions());
  return &options;
}

// The edit's value without asking the user: its last valid one when the
// text is not a number of the range.
uint32_t EditValue(TXmNumEdit* edit) {
  // The message setting is switched off for the read and put back afterwards, also when the read
  // throws.
  const bool report = edit->ShowCorrectionMessage;
  edit->ShowCorrectionMessage = false;
  int64_t v = 0;
  try {
    v = edit->GetIntValue();
  } catch (const Exception&) {
  }
  edit->ShowCorrectionMessage = report;
  // Values outside 32 bits become 0 and are not truncated: 0x100000005 gives 0, not 5.
  return v < 0 || v > 0xFFFFFFFFLL ? 0u : static_cast<uint32_t>(v);
}

}  // namespace

void SetCustomCRCSettingsStore(TCustomCRCSettingsStore* store) { g_store = store; }

TFormCustomCRCSettings::TFormCustomCRCSettings(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormCustomCRCSettings");
  SetCaption(LoadStr(SCustomCRCCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(290, 232);

  RadioGroupBitWidth = Add<TXmRadioGroup>(this, this, L"RadioGroupBitWidth", 8, 8, 274, 44);
  RadioGroupBitWidth->SetCaption(LoadStr(SCustomCRCBitWidth));
  // The position in this list is what WidthIndex stores: 0 for 8 bits up to 3 for 32 bits.
  for (const wchar_t* w : {L"8", L"16", L"24", L"32"}) RadioGroupBitWidth->Items().Add(w);
  RadioGroupBitWidth->SetColumns(4);
  RadioGroupBitWidth->ItemsChanged();
  RadioGroupBitWidth->SetItemIndex(3);
  // ApplyWidth uses the three edits, which are created further down, so it must not run before
  // they exist.
  RadioGroupBitWidth->OnClick = [this](TObject*) { ApplyWidth(); };

  NumEditPolynomial = AddHexEdit(L"NumEditPolynomial", LabelPolynomial, SCustomCRCPolynomial, 62);
  NumEditInitialValue = AddHexEdit(L"NumEditInitialValue", LabelInitialValue, SCustomCRCInitialValue, 90);
  NumEditOutputXOR = AddHexEdit(L"NumEditOutputXOR", LabelOutputXOR, SCustomCRCOutputXOR, 118);

  GroupBoxReflection = Add<TXmGroupBox>(this, this, L"GroupBoxReflection", 8, 146, 274, 44);
  GroupBoxReflection->SetCaption(LoadStr(SCustomCRCReflection));
  CheckBoxReflectInput = Add<TCheckBox>(this, GroupBoxReflection, L"CheckBoxReflectInput", 10, 18, 110, 17);
  CheckBoxReflectInput->SetCaption(LoadStr(SCustomCRCInput));
  CheckBoxReflectOutput = Add<TCheckBox>(this, GroupBoxReflection, L"CheckBoxReflectOutput", 140, 18, 110, 17);
  CheckBoxReflectOutput->SetCaption(LoadStr(SCustomCRCOutput));

  AddOkCancel(this, 126, 200, ButtonOK, ButtonCancel);
  ButtonOK->ModalResult = mrOk;

  // Without a store the default-constructed settings are shown.
  TCustomCRCSettings settings;
  if (TCustomCRCSettingsStore* store = Store()) settings.Load(*store);
  SetSettings(settings);
}

TFormCustomCRCSettings::~TFormCustomCRCSettings() {
  if (TCustomCRCSettingsStore* store = Store()) {
    // An exception leaving a destructor would end the program. The controls still exist at this
    // point, so Settings can read them.
    try {
      Settings().Save(*store);
    } catch (const Exception&) {
      // A settings store that cannot be written loses this run's values only.
    }
  }
  Forget(this);
}

TXmNumEdit* TFormCustomCRCSettings::AddHexEdit(const wchar_t* name, TLabel*& label, int labelText, int top) {
  label = Add<TLabel>(this, this, (String(name) + L"Label").c_str(), 8, top + 4, 92, 13);
  label->SetCaption(LoadStr(labelText));
  auto* e = Add<TXmNumEdit>(this, this, name, 104, top, 178, 21);
  e->SetValueType(vtHex);
  e->SetMinValue(0);
  // The largest 32-bit value, 0xFFFFFFFF, which a double holds exactly.
  e->SetMaxValue(4294967295.0);
  e->SetIntValue(0);
  label->FocusControl = e;
  return e;
}

TCustomCRCSettings TFormCustomCRCSettings::Settings() {
  TCustomCRCSettings s;
  // With no button chosen the index is -1, which is taken as the first width.
  s.WidthIndex = std::max(RadioGroupBitWidth->ItemIndex(), 0);
  s.Polynomial = EditValue(NumEditPolynomial);
  s.InitialValue = EditValue(NumEditInitialValue);
  s.FinalXOR = EditValue(NumEditOutputXOR);
  s.ReflectInput = CheckBoxReflectInput->Checked();
  s.ReflectOutput = CheckBoxReflectOutput->Checked();
  return s;
}

void TFormCustomCRCSettings::SetSettings(const TCustomCRCSettings& s) {
  RadioGroupBitWidth->SetItemIndex(s.WidthIndex);
  // The limit first goes to the widest, so no value is cut on its way in.
  for (TXmNumEdit* e : {NumEditPolynomial, NumEditInitialValue, NumEditOutputXOR}) e->SetMaxValue(4294967295.0);
  NumEditPolynomial->SetIntValue(s.Polynomial);
  NumEditInitialValue->SetIntValue(s.InitialValue);
  NumEditOutputXOR->SetIntValue(s.FinalXOR);
  CheckBoxReflectInput->SetChecked(s.ReflectInput);
  CheckBoxReflectOutput->SetChecked(s.ReflectOutput);
  // Brings the limits back down to the chosen width; a stored value too large for it turns into 0
  // here.
  ApplyWidth();
}

void TFormCustomCRCSettings::ApplyWidth() {
  TCustomCRCSettings s;
  s.WidthIndex = std::max(RadioGroupBitWidth->ItemIndex(), 0);
  const uint32_t max = s.MaxValue();
  for (TXmNumEdit* e : {NumEditPolynomial, NumEditInitialValue, NumEditOutputXOR}) {
    // Read before the limit changes. With a maximum of 0xFF, an entry of 0x1FF would otherwise be
    // cut to 0xFF first, and the test below would not see that it was too large.
    const uint32_t value = EditValue(e);
    // The limit first: it cuts the edit's remembered value to the maximum,
    // which the zero written after it replaces.
    e->SetMaxValue(static_cast<double>(max));
    if (value > max) e->SetIntValue(0);
  }
}

void TFormCustomCRCSettings::DoShow() {
  // Asked on each show, so a changed preference takes effect the next time the dialog opens.
  const bool lower = Host().LowerCaseHexLetters();
  for (TXmNumEdit* e : {NumEditPolynomial, NumEditInitialValue, NumEditOutputXOR})
    e->SetValueFormatting(lower ? vfLowerCaseChars : vfUpperCaseChars);
  ApplyWidth();
  SetActiveControl(RadioGroupBitWidth->Buttons(std::max(RadioGroupBitWidth->ItemIndex(), 0)));
  TXmForm::DoShow();
}

TFormCustomCRCSettings* GetFormCustomCRCSettings(TToolsHost& host) {
  return Get<TFormCustomCRCSettings>(host);
}
