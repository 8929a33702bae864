/*
 * Asks the rich edit window for link notifications once it exists and turns a left button press on
 * a link into OnURLClick with the link's text. The detection setting reaches the control only
 * while its window is being created, so changing it recreates the window. The inherited handling
 * follows the event, even when the event throws.
 */
#include "foundation/XmRichEdit.h"

#include <richedit.h>

#include <algorithm>

void TXmRichEdit::SetAutoDetectURLs(bool v) {
  FAutoDetectURLs = v;
  RecreateWnd();
}

void TXmRichEdit::CreateHandleDone() {
  TRichEdit::CreateHandleDone();
  LRESULT mask = SendMessageW(Handle(), EM_GETEVENTMASK, 0, 0);
  // Added to the existing mask so that other notifications stay on; without ENM_LINK the control
  // sends no EN_LINK.
  SendMessageW(Handle(), EM_SETEVENTMASK, 0, mask | ENM_LINK);
  SendMessageW(Handle(), EM_AUTOURLDETECT, FAutoDetectURLs, 0);
}

void TXmRichEdit::WndProc(TMessage& m) {
  if (m.Msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(m.LParam)->code == EN_LINK) {
    auto* link = reinterpret_cast<ENLINK*>(m.LParam);
    if (link->msg == WM_LBUTTONDOWN) {
      try {
        // The buffer takes the whole link, however long.
        LONG count = std::max<LONG>(0, link->chrg.cpMax - link->chrg.cpMin);
        std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1, L'\0');
        TEXTRANGEW range{link->chrg, buffer.data()};
        LRESULT n = SendMessageW(Handle(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
        String url(buffer.data(), static_cast<size_t>(std::clamp<LRESULT>(n, 0, count)));
        if (OnURLClick) OnURLClick(this, url);
      } catch (...) {
        // A failing handler must not break the rich edit's own handling.
      }
    }
  }
  TRichEdit::WndProc(m);
}
