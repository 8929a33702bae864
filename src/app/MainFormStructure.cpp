// The main window's "Structure" panel: made hidden beside the data
// inspector, shown by Analyse > Datastructure, and told of the active
// document's switches, closing, caret and edits.
#include "app/MainForm.h"
#include "app/StructurePanel.h"
#include "app/StructureStrings.h"
#include "foundation/XmStartupTools.h"
#include "hexedit/Document.h"
#include "hexedit/HexView.h"
#include "themes/TBTDkPanels.h"

using namespace XmStartup;

TTBTDockablePanel* MakeDockablePanel(TFormMain* form, TTBDock* dock, const wchar_t* name, const String& caption,
                                     bool& firstResize);

namespace {
constexpr int kStructureWidth = 520;
}

void TFormMain::CreateStructurePanel() {
  StructurePanel =
      MakeDockablePanel(this, TBTDockRight, L"StructurePanel", LoadStr(SStructurePanel), StructurePanelFirstResize);
  StructurePanel->SetDockedWidth(kStructureWidth);
  StructurePanel->SetVisible(false);
  StructureView = new TStructureView(this, StructurePanel);
  StructureView->SetName(L"StructureView");
  // Read at each use: the window's idea of the active document.
  StructureView->ActiveEdit = [this]() -> TXmHexEdit* {
    return ActiveDocumentWindow ? ActiveDocumentWindow->HexEdit : nullptr;
  };
  StructureView->ActiveFileName = [this] { return ActiveDocumentWindow ? ActiveDocumentWindow->Document->FileName : String(); };
  StructureView->IsShown = [this] { return StructurePanel && StructurePanel->Visible(); };
  // The descriptions shipped beside the program, then the user's own in the
  // settings' place.
  StructureView->FormatFolders.push_back(ExtractFileFolder(GetProgramFileName()) + L"Formats");
  const TAppSettingsLocations locations = GetAppSettingsLocations();
  if (!locations.empty()) {
    const String user = GetAppSettingsFolder(L"Kov", L"Kov", locations.front());
    if (!user.empty()) StructureView->FormatFolders.push_back(user + L"\\Formats");
  }
  Action(TCommand::AnalyseDataStructure1)->OnExecute = [this](TObject*) { ShowStructurePanel(); };
}

void TFormMain::ShowStructurePanel() {
  if (!StructurePanel) return;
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
