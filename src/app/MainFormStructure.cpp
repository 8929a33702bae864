// The main window's "Structure" panel: made hidden beside the data
// inspector, shown by Analyse > Datastructure, and told of the active
// document's switches, closing, caret and edits.
#include "app/MainForm.h"
#include "app/StructurePanel.h"
#include "app/StructurePanelWidth.h"
#include "app/StructureStrings.h"
#include "foundation/XmStartupTools.h"
#include "hexedit/Document.h"
#include "hexedit/HexView.h"
#include "themes/TBTDkPanels.h"

using namespace XmStartup;

TTBTDockablePanel* MakeDockablePanel(TFormMain* form, TTBDock* dock, const wchar_t* name, const String& caption,
                                     bool& firstResize);

void TFormMain::CreateStructurePanel() {
  StructurePanel =
      MakeDockablePanel(this, TBTDockRight, L"StructurePanel", LoadStr(SStructurePanel), StructurePanelFirstResize);
  // The width the user gave it, else a share of the window's when shown.
  StructureWidthByUser = Settings.StructurePanelWidth > 0;
  StructurePanel->SetDockedWidth(StructureWidthByUser ? Settings.StructurePanelWidth : kStructureMaxWidth);
  StructurePanel->OnDockedResizing = [this](TObject*, bool vertical, int&, TTBTResizingStage stage, bool& allow) {
    if (!vertical && stage == rsEndResizing && allow) StructureWidthByUser = true;
  };
  StructurePanel->SetVisible(false);
  StructureView = new TStructureView(this, StructurePanel);
  StructureView->SetName(L"StructureView");
  // Read at each use: the window's idea of the active document.
  StructureView->ActiveDocument = [this]() -> TDocument* {
    return ActiveDocumentWindow ? ActiveDocumentWindow->Document : nullptr;
  };
  StructureView->ViewOf = [this](TDocument* doc) -> TXmHexEdit* {
    TFormHexView* window = WindowOf(doc);
    return window ? window->HexEdit : nullptr;
  };
  StructureView->ActiveFileName = [this] { return ActiveDocumentWindow ? ActiveDocumentWindow->Document->FileName : String(); };
  StructureView->IsShown = [this] { return StructurePanel && StructurePanel->Visible(); };
  StructureView->RecentDescriptions = &Settings.RecentStructureDescriptions;
  // The descriptions shipped beside the program, then the user's own in the
  // settings' place.
  StructureView->FormatFolders.push_back(ExtractFileFolder(GetProgramFileName()) + L"Formats");
  const TAppSettingsLocations locations = GetAppSettingsLocations();
  if (!locations.empty()) {
    const String user = GetAppSettingsFolder(L"Kov", L"Kov", locations.front());
    if (!user.empty()) StructureView->FormatFolders.push_back(user + L"\\Formats");
  }
}

void TFormMain::ShowStructurePanel() {
  if (!StructurePanel) return;
  if (!StructureWidthByUser && !StructurePanel->Visible())
    StructurePanel->SetDockedWidth(StructurePanelDefaultWidth(ClientWidth()));
  StructurePanel->SetVisible(true);
  // Hidden, the panel parsed nothing: the active document now.
  StructureView->DocumentChanged();
}

void TFormMain::StructureDocumentNotice(bool bytesChanged) {
  if (!StructureView || destroying_) return;
  StructureView->DocumentChanged();
  if (bytesChanged) StructureView->DocumentEdited();
  StructureView->CaretMoved();
}

void TFormMain::NoteStructurePanelWidth() {
  if (StructurePanel && StructureWidthByUser) Settings.StructurePanelWidth = StructurePanel->DockedWidth();
}
