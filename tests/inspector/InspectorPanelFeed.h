#pragma once
// A data inspector panel beside a hex edit control on a form, fed by it the
// way the document window feeds it: the bytes at the caret are read again
// when the caret, the selection or the encoding change, and after every
// change of the data.
#include "inspector/DataInspectorFrame.h"

// The panel at the form's right edge, and the hex edit filling the rest.
inline TDataInspectorFrame* AddPanel(TForm* form) {
  auto* frame = new TDataInspectorFrame(form, form);
  frame->SetWidth(375);
  frame->SetAlign(alRight);
  return frame;
}

inline TXmHexEdit* AddHexEdit(TForm* form) {
  auto* edit = new TXmHexEdit(form);
  edit->SetParent(form);
  edit->SetAlign(alClient);
  return edit;
}

inline void FeedPanelFromHexEdit(TXmHexEdit* edit, TDataInspectorFrame* frame) {
  edit->OnStatusChange = [frame](TObject*, TStatusChanges changes) {
    if (changes & (scCaretPos | scSelection | scEncoding)) frame->UpdateDataInspector((changes & scEncoding) != 0);
  };
  edit->OnChange = [frame](TObject*) { frame->UpdateDataInspector(true); };
}
