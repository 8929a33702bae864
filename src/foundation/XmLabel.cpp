/*
 * Takes the ampersands out of the label text while the form's UI state hides accelerators, and
 * repaints the label when that state changes.
 */
#include "foundation/XmLabel.h"

#include "gui/Forms.h"

String TXmLabel::GetLabelText() {
  String text = TLabel::GetLabelText();
  TCustomForm* form = ParentForm();
  if (form && ShowAccelChar() && form->HandleAllocated() &&
      (SendMessageW(form->Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL)) {
    String plain;
    for (wchar_t c : text)
      if (c != L'&') plain += c;
    return plain;
  }
  return text;
}

void TXmLabel::WndProc(TMessage& m) {
  if (m.Msg == WM_UPDATEUISTATE) Invalidate();
  TLabel::WndProc(m);
}
