/*
 * Sorts the client window's messages into those that get extra work before the default handling
 * and those answered here alone.
 */
#include "app/KovMDIClientWindow.h"

#include "hexedit/MDIChild.h"

void TKovMDIClientWindow::WindowMessage(TMessage& m) {
  TDocumentTabs* host = &tabs_;
  switch (m.Msg) {
    case WM_MDICASCADE:
    case WM_MDITILE:
      RestoreMDIClientFrame(*host, host->MainForm()->ActiveMDIChild());
      break;
    case WM_MDINEXT: {
      m.Result = 0;
      auto* active = dynamic_cast<TFormMDIChild*>(host->MainForm()->ActiveMDIChild());
      if (!active) return;
      // A nonzero LParam in WM_MDINEXT asks for the previous window, zero for the next.
      TFormMDIChild* next = m.LParam ? GetPreviousMDIChild(active) : GetNextMDIChild(active);
      // On top without moving or sizing: the MDI frame activates it.
      if (next && next->HandleAllocated())
        SetWindowPos(next->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOSENDCHANGING);
      return;
    }
    case WM_ERASEBKGND:
      if (host->MDIClientBackground() == clNone) {
        // A nonzero result tells Windows that the background needs no further erasing.
        m.Result = 1;
        return;
      }
      break;
  }
  DefaultHandler(m);
}
