#pragma once
// A data inspector panel fed by a hex edit control the way the document
// window feeds it: the bytes at the caret are read again when the caret, the
// selection or the encoding change, and after every change of the data.
#include "inspector/DataInspectorFrame.h"

inline void FeedPanelFromHexEdit(TXmHexEdit* edit, TDataInspectorFrame* frame) {
  edit->OnStatusChange = [frame](TObject*, TStatusChanges changes) {
    if (changes & (scCaretPos | scSelection | scEncoding)) frame->UpdateDataInspector((changes & scEncoding) != 0);
  };
  edit->OnChange = [frame](TObject*) { frame->UpdateDataInspector(true); };
}
