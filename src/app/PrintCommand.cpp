/*
 * Prints through a local print object whose page-too-small event asks the user; the answer returns
 * through the in-out row width.
 */
#include "app/PrintCommand.h"

#include "app/AppStrings.h"
#include "foundation/XmMessageBoxes.h"
#include "hexedit/XmHexEditPrint.h"

void AskPrintableRegion(TObject*, int& requestedBytesPerRow, int visibleBytesPerRow) {
  String text = Format(LoadStr(SPrintableRegionQuestion), {visibleBytesPerRow, requestedBytesPerRow});
  // Abort raises the silent exception, so the assignment below runs only after OK.
  if (ShowMessageBox(text, String(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) Abort();
  requestedBytesPerRow = visibleBytesPerRow;
}

void PrintHexEdit(TXmHexEdit* edit, bool selection) {
  TXmHexEditPrint print(nullptr);
  print.SetHexEdit(edit);
  print.OnPageTooSmall = AskPrintableRegion;
  print.Print(selection);
}
