#pragma once
// "Custom CRC settings": width, polynomial, initial value, output XOR and
// the two reflections of the custom CRC, kept in the settings from one run
// of the program to the next. The dialog applies nothing itself; its caller
// reads it after OK.
#include "foundation/XmGroupBoxes.h"
#include "foundation/XmNumEdit.h"
#include "tools/ToolForms.h"
#include "tools/XmCustomCRCSettings.h"

class TFormCustomCRCSettings : public TXmForm, public TToolsHostUse {
 public:
  explicit TFormCustomCRCSettings(TComponent* owner);
  ~TFormCustomCRCSettings() override;

  TXmRadioGroup* RadioGroupBitWidth = nullptr;
  TLabel* LabelPolynomial = nullptr;
  TXmNumEdit* NumEditPolynomial = nullptr;
  TLabel* LabelInitialValue = nullptr;
  TXmNumEdit* NumEditInitialValue = nullptr;
  TLabel* LabelOutputXOR = nullptr;
  TXmNumEdit* NumEditOutputXOR = nullptr;
  TXmGroupBox* GroupBoxReflection = nullptr;
  TCheckBox* CheckBoxReflectInput = nullptr;
  TCheckBox* CheckBoxReflectOutput = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;

  // The values the controls show (an entry that is not a valid number
  // counts as the edit's last valid value).
  TCustomCRCSettings Settings();
  void SetSettings(const TCustomCRCSettings& settings);
  // The width rule: values above the chosen width's maximum become 0, and
  // that maximum limits the edits.
  void ApplyWidth();

 protected:
  void DoShow() override;

 private:
  TXmNumEdit* AddHexEdit(const wchar_t* name, TLabel*& label, int labelText, int top);
};

TFormCustomCRCSettings* GetFormCustomCRCSettings(TToolsHost& host);

// Where the dialog keeps its values: the program's options by default (once
// the application helper is initialised); a test puts its own store here.
// nullptr restores the default.
void SetCustomCRCSettingsStore(TCustomCRCSettingsStore* store);
