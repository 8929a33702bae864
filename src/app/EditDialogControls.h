#pragma once
// Controls the edit and view dialogs share. The "hex", "dec", "oct" choice of the dialogs that take offsets and
// counts: it switches the notation of the dialog's number edits, which
// re-format their values, and follows the hex edit's offset base and letter
// case when the dialog is shown.
#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

#include "foundation/XmGroupBoxes.h"
#include "foundation/XmForms.h"
#include "foundation/XmNumEdit.h"
#include "hexedit/XmHexEditTypes.h"
#include "rtl/ScopeExit.h"

class TXmHexEdit;

class TNumberFormatGroup : public TXmGroupBox {
 public:
  TNumberFormatGroup(TComponent* owner, TWinControl* parent, int left, int top, int width, int height);

  // The edits that follow the choice.
  std::vector<TXmNumEdit*> Edits;
  TRadioButton* RadioButtonHex;
  TRadioButton* RadioButtonDec;
  TRadioButton* RadioButtonOct;

  // Checks the button of the base and applies its notation.
  void SetBase(TOffsetBase base);
  TOffsetBase Base() const;
  // Upper or lower case hex letters in every edit.
  void SetLowerCaseHexLetters(bool lower);

 private:
  void Apply();
};

// Reads an edit's value without reporting: false when its text is not a
// valid value (the edit reports that itself when the focus leaves it).
bool TryGetIntValue(TXmNumEdit* edit, int64_t& value);

// A child control of a dialog built in code: named, parented and placed.
template <class T>
T* AddControl(TXmForm* form, TWinControl* parent, const wchar_t* name, int left, int top, int width, int height) {
  auto* c = new T(form);
  // Labels keep the width given: the form switches to the system font after
  // they are made, which a label sized to its text would not follow.
  if constexpr (std::is_base_of_v<TCustomLabel, T>) c->SetAutoSize(false);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// "OK" (default; closes only when its handler sets the modal result) and
// "Cancel" (Esc) at the given place, side by side.
void AddOkCancelButtons(TXmForm* form, int left, int top, TButton*& ok, TButton*& cancel);

// A number edit for offsets and counts from `min` to Int64's maximum.
TXmNumEdit* AddOffsetEdit(TXmForm* form, TWinControl* parent, const wchar_t* name, int left, int top, int width,
                          int64_t min);

// The one instance of a dialog class, created on first use and owned by the
// application. Its destructor calls ForgetDialog, so that the next use
// makes a new one.
template <class T>
T*& DialogInstance() {
  static T* instance = nullptr;
  return instance;
}
template <class T>
T* GetDialog() {
  T*& instance = DialogInstance<T>();
  if (!instance) instance = new T(Application);
  return instance;
}
template <class T>
void ForgetDialog(T* form) {
  if (DialogInstance<T>() == form) DialogInstance<T>() = nullptr;
}

// Shows a dialog of one hex edit modally; its HexEdit member names the
// control for this showing only. False without a control, else true on OK.
template <class T>
bool ShowDialogFor(T* form, TXmHexEdit* edit) {
  if (!edit) return false;
  form->HexEdit = edit;
  TScopeExit reset{[form] { form->HexEdit = nullptr; }};
  return form->ShowModal() == mrOk;
}

