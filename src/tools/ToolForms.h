#pragma once
// What the tools' dialogs share: controls placed in code, the OK and Cancel
// pair, and the dialog instance that a unit-level getter creates on first
// use with the application as owner.
#include <type_traits>

#include "foundation/XmForms.h"
#include "gui/GuiStrings.h"
#include "gui/StdCtrls.h"
#include "tools/ToolsHost.h"

namespace tooldialogs {

// A child control of a dialog built in code: named, parented and placed.
template <class T>
T* Add(TComponent* owner, TWinControl* parent, const wchar_t* name, int left, int top, int width, int height) {
  auto* c = new T(owner);
  // Labels keep the width given: the form switches to the system font after
  // they are made, which a label sized to its text would not follow.
  if constexpr (std::is_base_of_v<TCustomLabel, T>) c->SetAutoSize(false);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// "OK" (default; its handler decides whether the dialog closes) and
// "Cancel" (Esc) side by side.
inline void AddOkCancel(TXmForm* form, int left, int top, TButton*& ok, TButton*& cancel) {
  ok = Add<TButton>(form, form, L"ButtonOK", left, top, 75, 25);
  ok->SetCaption(LoadStr(SMsgDlgOK));
  ok->SetDefault(true);
  cancel = Add<TButton>(form, form, L"ButtonCancel", left + 81, top, 75, 25);
  cancel->SetCaption(LoadStr(SMsgDlgCancel));
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
}

// The one instance of a dialog, owned by the application; the dialog's
// destructor calls Forget so that the next use makes a new one.
template <class T>
T*& Instance() {
  static T* instance = nullptr;
  return instance;
}
template <class T>
T* Get() {
  T*& instance = Instance<T>();
  if (!instance) instance = new T(Application);
  return instance;
}
// The instance, handed the host for the use that follows.
template <class T>
T* Get(TToolsHost& host) {
  T* form = Get<T>();
  form->UseHost(host);
  return form;
}
template <class T>
void Forget(T* form) {
  if (Instance<T>() == form) Instance<T>() = nullptr;
}

}  // namespace tooldialogs
