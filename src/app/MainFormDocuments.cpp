// The main window's documents: opening files named by command lines, the
// open dialog and the recent lists; the recent lists; closing them all.
#include <algorithm>

#include "app/AppStrings.h"
#include "app/DocumentFiles.h"
#include "app/MainForm.h"
#include "app/StartTrace.h"
#include "document/DocumentOpen.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmTabControl.h"
#include "hexedit/HexView.h"

namespace {

// The caret to an offset: past the end means the end; below 0, no move.
void MoveCaretTo(TFormHexView* view, int64_t offset) {
  if (offset < 0) return;
  TXmHexEdit* edit = view->HexEdit;
  edit->SetSelStart(std::min(offset, edit->DataSize()));
  edit->ScrollToCaret();
}

// The main window would own a popup now: no other window or modal dialog
// is in front of it.
bool MainWindowInFront(TFormMain* main) {
  return main->HandleAllocated() && GetPopupOwnerWindow() == main->Handle();
}

}  // namespace

TFormHexView* TFormMain::OpenFileDocumentWindow(const String& fileName, bool readOnly, int64_t offset) {
  if (!fileName.empty()) {
    if (TFormHexView* open = WindowOf(::FindDocumentByFileName(ShownDocuments(), fileName))) {
      if (MainWindowInFront(this)) open->BringToFront();
      MoveCaretTo(open, offset);
      FlashDocument(open);
      return open;
    }
  }
  TFormHexView* view = ShowNewDocument(fileName.empty()
                                           ? NewUntitledDocument(Settings.DocumentWindows.UntitledCount)
                                           : OpenFileAsDocument(fileName, readOnly, LockErrorToErrorBox(*this)));
  StartTraceStage(L"  document window made");
  if (StartTraceOn())
    view->HexEdit->WindowProc =
        StartTraceCountingProc(view->HexEdit->WindowProc, TStartCount::DocumentLayouts, TStartCount::DocumentPaints);
  MoveCaretTo(view, offset);
  // Once the new document is in its place (maximising is posted), it takes
  // the keys and writes its status.
  PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
  if (!fileName.empty()) AddToRecentLists(view);
  return view;
}

TFormHexView* TFormMain::OpenDiskImageDocumentWindow(const String& fileName, int32_t sectorSize, bool readOnly) {
  if (TFormHexView* open = WindowOf(::FindDocumentByFileName(ShownDocuments(), fileName))) {
    if (MainWindowInFront(this)) open->BringToFront();
    FlashDocument(open);
    return open;
  }
  TFormHexView* view =
      ShowNewDocument(OpenDiskImageAsDocument(fileName, readOnly, sectorSize, LockErrorToErrorBox(*this)));
  AddToRecentLists(view);
  return view;
}

TFormHexView* TFormMain::ShowNewDocument(std::unique_ptr<TDocument> document, bool foldInaccessible) {
  return TFormHexView::CreateShowing(Roles(), *OpenDocuments.Add(std::move(document)), foldInaccessible);
}

void TFormMain::AddToRecentLists(TFormHexView* view) {
  const TDocument* doc = view->Document;
  if (doc->FileName.empty()) return;
  if (doc->Kind == dkDiskImage)
    Settings.RecentDiskImages.Add(doc->FileName, doc->SectorSize);
  else if (doc->Kind == dkFile)
    Settings.RecentFiles.Add(doc->FileName);
}

bool TFormMain::HasMDIChild(TCustomForm* form) {
  for (int i = 0; i < MDIChildCount(); ++i)
    if (MDIChildren(i) == form) return true;
  return false;
}

bool TFormMain::CloseAll() {
  while (MDIChildCount() > 0) {
    TCustomForm* child = MDIChildren(0);
    try {
      child->Close();
    } catch (const Exception& e) {
      // The save chosen in the close's question failed: told, and the
      // document is asked again below.
      Application->HandleException(&e);
    }
    Application->ProcessMessages();
    if (!HasMDIChild(child)) continue;
    // Kept: the user chose Cancel, or the window refused without asking.
    auto* view = dynamic_cast<TFormHexView*>(child);
    if (!view || !view->Document->CloseSaveFailed) return false;
  }
  return true;
}

// ----- Command lines handed over ---------------------------------------------------

void TFormMain::CommandLineReceived(const String& workingDir, const String& commandLine, uint32_t) {
  if (!FormMain || !FormMain->HandleAllocated()) return;
  try {
    FormMain->OpenMessages.PostHandedOver(workingDir, commandLine);
  } catch (const Exception& e) {
    Application->HandleException(&e);
  }
}
