/*
 * Adds an options button to the open and save dialogs, reports its click through an event, and
 * keeps a colour box's item height in step with its font. The button is added and recognised by
 * one id, kOptionsButtonId.
 */
#include "foundation/XmFileDialogs.h"

#include "foundation/FormsStrings.h"

namespace {

void AddOptionsButton(IFileDialog* dialog, bool visible, const String& label) {
  if (!visible) return;
  IFileDialogCustomize* c = nullptr;
  // Without the customize interface the dialog simply gets no button.
  if (FAILED(dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&c))) || !c) return;
  String text = label.empty() ? LoadStr(SOptionsButton) : label;
  c->AddPushButton(kOptionsButtonId, text.c_str());
  c->AddText(kOptionsSpacerId, L"");
  c->Release();
}

}  // namespace

template <class Base>
void TXmFileDialogT<Base>::CustomizeFileDialog(IFileDialog* fileDialog) {
  AddOptionsButton(fileDialog, OptionsButtonVisible, OptionsButtonLabel);
}

template <class Base>
HRESULT TXmFileDialogT<Base>::OnButtonClicked(IFileDialogCustomize*, DWORD controlId) {
  if (controlId != kOptionsButtonId) return E_NOTIMPL;
  if (OnOptionsButtonClick) OnOptionsButtonClick(this);
  return S_OK;
}

// The template bodies are in a .cpp, so both dialog bases are instantiated here.
template class TXmFileDialogT<TXmHackOpenDialog>;
template class TXmFileDialogT<TXmHackSaveDialog>;

// ---------------------------------------------------------------------------
void TXmColorBox::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  ApplyAutoSize();
}

void TXmColorBox::ApplyAutoSize() {
  if (autoSize_) {
    ControlStyle |= csFixedHeight;
    SetItemHeight(FontTextHeight(Font()) + 2);
  } else {
    ControlStyle &= ~csFixedHeight;
  }
}

void TXmColorBox::WndProc(TMessage& m) {
  TColorBox::WndProc(m);
  // Comes after the inherited handling, so that the new font is measured.
  if (m.Msg == CM_FONTCHANGED && autoSize_) ApplyAutoSize();
}
