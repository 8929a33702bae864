// The main window's "Structure" panel: made hidden beside the data
// inspector, shown by Analyse > Datastructure, and told of the active
// document's switches, closing, caret and edits.
#include "app/MainForm.h"
#include "app/MainPanels.h"
#include "app/StructurePanel.h"
#include "app/StructurePanelWidth.h"
#include "app/StructureStrings.h"
#include "document/Document.h"
#include "foundation/XmStartupTools.h"
#include "hexedit/HexView.h"
#include "themes/TBTDkPanels.h"

using namespace XmStartup;

void TMainPanels::CreateStructurePanel(TTBDock& right) {
  StructurePanel = MakePanel(right, L"StructurePanel", LoadStr(SStructurePanel), StructurePanelFirstResize);
  // The width the user gave it, else a share of the window's when shown.
  StructureWidthByUser = main_.Settings.StructurePanelWidth > 0;
  StructurePanel->SetDockedWidth(StructureWidthByUser ? main_.Settings.StructurePanelWidth : kStructureMaxWidth);
  StructurePanel->OnDockedResizing = [this](TObject*, bool vertical, int&, TTBTResizingStage stage, bool& allow) {
    if (!vertical && stage == rsEndResizing && allow) StructureWidthByUser = true;
  };
  StructurePanel->SetVisible(false);
  StructureView = new TStructureView(this, StructurePanel);
  StructureView->SetName(L"StructureView");
  // Read at each use: the window's idea of the active document.
  TFormMain* main = &main_;
  StructureView->ActiveDocument = [main]() -> TDocument* {
    return main->ActiveDocumentWindow() ? main->ActiveDocumentWindow()->Document : nullptr;
  };
  StructureView->ViewOf = [main](TDocument* doc) -> TXmHexEdit* {
    TFormHexView* window = main->WindowOf(doc);
    return window ? window->HexEdit : nullptr;
  };
  StructureView->ActiveFileName = [main] {
    return main->ActiveDocumentWindow() ? main->ActiveDocumentWindow()->Document->FileName : String();
  };
  StructureView->IsShown = [this] { return StructurePanel && StructurePanel->Visible(); };
  StructureView->RecentDescriptions = &main_.Settings.RecentStructureDescriptions;
  // The descriptions shipped beside the program, then the user's own in the
  // settings' place.
  StructureView->FormatFolders.push_back(ExtractFileFolder(GetProgramFileName()) + L"Formats");
  const TAppSettingsLocations locations = GetAppSettingsLocations();
  if (!locations.empty()) {
    const String user = GetAppSettingsFolder(L"Kov", L"Kov", locations.front());
    if (!user.empty()) StructureView->FormatFolders.push_back(user + L"\\Formats");
  }
}

void TMainPanels::ShowStructurePanel() {
  if (!StructurePanel || !StructureView) return;
  if (!StructureWidthByUser && !StructurePanel->Visible())
    StructurePanel->SetDockedWidth(StructurePanelDefaultWidth(main_.ClientWidth()));
  StructurePanel->SetVisible(true);
  // Hidden, the panel parsed nothing: the active document now.
  StructureView->DocumentChanged();
}

void TMainPanels::StructureDocumentNotice(bool bytesChanged) {
  if (!StructureView || windowDestroying_) return;
  StructureView->DocumentChanged();
  if (bytesChanged) StructureView->DocumentEdited();
  StructureView->CaretMoved();
}

void TMainPanels::NoteStructurePanelWidth() {
  if (StructurePanel && StructureWidthByUser) main_.Settings.StructurePanelWidth = StructurePanel->DockedWidth();
}
