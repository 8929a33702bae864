// The main window's tools: it answers the tools' questions about its
// documents (TToolsHost), holds the checksum results on the "Results" panel,
// and runs the checksum, compare, statistics, file, export, import and
// copy-as commands.
#include <algorithm>

#include "app/MainForm.h"
#include "app/MainFormMenu.h"
#include "app/Options.h"
#include "data/XmFileIdentity.h"
#include "gui/ComCtrls.h"
#include "gui/PopupMenus.h"
#include "gui/ShortCuts.h"
#include "hexedit/HexView.h"
#include "tools/ChecksumPanel.h"
#include "tools/Compare.h"
#include "tools/Concat.h"
#include "tools/ExportCommands.h"
#include "app/SafeDeletion.h"
#include "tools/SplitFile.h"
#include "tools/Statistics.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "themes/TBTDkPanels.h"

// A context menu of main-window commands (None: a separator), enabled as
// the commands are now.
class TFormMain::TCommandPopupMenu : public TCustomPopupMenu {
 public:
  TCommandPopupMenu(TFormMain* main, std::vector<TCommand> commands)
      : TCustomPopupMenu(main), main_(main), commands_(std::move(commands)) {}
  void Popup(int x, int y) override {
    TCustomPopupMenu::Popup(x, y);
    DoPopup(this);
    main_->PopupCommandMenu(commands_, {x, y});
  }

 private:
  TFormMain* main_;
  std::vector<TCommand> commands_;
};

// A document opened while the compare dialog is in front is opened from
// it: it comes to the front like one opened from the main window.
HWND TFormMain::CompareFormHandle() { return GetFormCompare(Tools())->Handle(); }

class TFormMain::TMainWindowTools : public TComponent, public TToolsHost {
 public:
  explicit TMainWindowTools(TFormMain* main) : TComponent(main), main_(main) {}

  // ----- TToolsHost -----
  std::vector<TDocument*> Documents() override {
    std::vector<TDocument*> docs;
    for (TFormHexView* view : main_->DocumentWindows())
      if (view->Document) docs.push_back(view->Document);
    return docs;
  }
  TDocument* ActiveDocument() override {
    // A statistics window in front leaves the document before it active.
    return DocumentOf(main_->ActiveDocumentWindow());
  }
  TDocument* PreviousDocument() override { return DocumentOf(main_->PreviousDocumentWindow); }
  String DocumentCaption(TDocument* doc) override {
    TFormHexView* view = main_->WindowOf(doc);
    return view ? view->Caption() : String();
  }
  TDocument* OpenFileDocument(const String& fileName) override {
    return DocumentOf(main_->OpenFileDocumentWindow(fileName, false, -1));
  }
  TDocument* NewUntitledDocument() override { return DocumentOf(main_->OpenFileDocumentWindow(L"", false, -1)); }
  void TileTwoDocuments(TDocument* first, TDocument* second, bool horizontally) override {
    TFormHexView* a = main_->WindowOf(first);
    TFormHexView* b = main_->WindowOf(second);
    if (a && b) TileTwoMDIChildren(main_, a, b, horizontally);
  }
  void CloseDocumentsOfFiles(const std::vector<String>& files) override {
    for (TFormHexView* view : main_->DocumentWindows()) {
      if (!main_->HasDocumentWindow(view)) continue;
      const String file = view->Document ? DocumentFileName(view->Document) : String();
      if (file.empty() ||
          std::none_of(files.begin(), files.end(), [&](const String& f) { return IsSameFile(file, f); }))
        continue;
      // A document goes once its posted release is handled: the next one
      // is asked only after that.
      view->Close();
      Application->ProcessMessages();
    }
  }
  void RemoveFromRecentFiles(const String& fileName) override { main_->RecentDocuments.RemoveFile(fileName); }
  TSelectionSnapshot SelectionSnapshotOf(TDocument* doc) override {
    TXmHexEdit* edit = EditOf(doc);
    if (!edit) return {};
    return {edit->Selection(), edit->LowerCaseHexLetters(), edit->FormatOffset(edit->SelStart(), 0)};
  }
  TSelectableView* SelectableViewOf(TDocument* doc) override { return EditOf(doc); }
  std::unique_ptr<TExportHexView> ExportViewOf(TDocument* doc) override {
    TXmHexEdit* edit = EditOf(doc);
    return edit ? std::make_unique<THexEditExportView>(edit) : nullptr;
  }
  std::unique_ptr<TLockableToolSource> ImportTargetOf(TDocument* doc) override {
    TXmHexEdit* edit = EditOf(doc);
    return edit ? std::make_unique<THexEditImportTarget>(edit) : nullptr;
  }
  String DisplayedChars(TDocument* doc, const uint8_t* data, int count, bool* hidden) override {
    TXmHexEdit* edit = EditOf(doc);
    return edit ? edit->BytesToChars(data, count, TXmHexTextFormats::cmDisplay, hidden) : String();
  }
  TCustomForm* MainForm() override { return main_; }
  void SetStatusText(int panel, const String& text) override { main_->SetStatusText(panel, text); }
  int StatusPanelCount() override { return ::StatusPanelCount; }
  bool LowerCaseHexLetters() override { return main_->Settings.View.LowerCaseHexLetters; }
  int& CompareArrangement() override { return main_->Settings.CompareWindowArrangement; }
  int& CompareScope() override { return main_->Settings.CompareScope; }
  int SRecordBytesPerLine() override { return main_->Settings.SRecordBytesPerLine; }
  int IntelHexBytesPerLine() override { return main_->Settings.IntelHexBytesPerLine; }
  bool HexValuesWithOffsets() override { return main_->Settings.HexValuesWithOffsets; }
  bool DecodedTextLineBreaks() override { return main_->Settings.DecodedTextLineBreaks; }
  // Over the export's file dialog: a window of its own, as at a
  // configuration run.
  void ShowExportOptions() override {
    ExecuteOptions(main_->OptionsHost(), TFormOptions::pgExport, true);
  }

  // ----- The "Results" panel's pages: "Checksum" and "Search" -----
  // Made once, inside the dockable panel the main window made before.
  void MakeResultsPanel() {
    TMainPanels& panels = main_->Panels();
    if (checksums_ || !panels.ResultsPanel) return;
    auto* pages = new TPageControl(main_);
    pages->SetName(L"ResultsPageControl");
    pages->SetParent(panels.ResultsPanel);
    pages->SetAlign(alClient);
    auto* checksumSheet = new TTabSheet(main_);
    checksumSheet->SetName(L"TabSheetChecksums");
    checksumSheet->SetPageControl(pages);
    checksumSheet->SetCaption(LoadStr(SResultsChecksumPage));
    checksums_ = new TChecksumPanel(main_, checksumSheet, *this);
    checksums_->SetAlign(alClient);
    checksums_->ListViewChecksums->SetPopupMenu(new TCommandPopupMenu(
        main_, std::vector<TCommand>(ChecksumMenuCommands.begin(), ChecksumMenuCommands.end())));
    panels.ResultsPagesMade(pages, checksumSheet, main_->CreateSearchResultsSheet(pages));
    // The panel's colour, as for the contents made with the window.
    panels.ResultsPanel->UpdateChildColors();
  }
  TChecksumPanel* Checksums() {
    MakeResultsPanel();
    return checksums_;
  }
  TChecksumPanel* ExistingChecksums() { return checksums_; }
  void ShowResults(TTabSheet* page) {
    MakeResultsPanel();
    TMainPanels& panels = main_->Panels();
    if (!panels.ResultsPanel || !panels.ResultsPageControl) return;
    panels.ResultsPanel->SetVisible(true);
    panels.ResultsPageControl->SetActivePage(page);
    if (page == panels.TabSheetChecksums) checksums_->LayoutPage();
  }

  TExportCommands* Export() {
    if (!export_) export_ = new TExportCommands(main_, *this);
    return export_;
  }

 private:
  static TDocument* DocumentOf(TFormHexView* view) { return view ? view->Document : nullptr; }
  // The control of the window that shows the document.
  TXmHexEdit* EditOf(TDocument* doc) {
    TFormHexView* view = main_->WindowOf(doc);
    return view ? view->HexEdit : nullptr;
  }

  TFormMain* main_;
  TChecksumPanel* checksums_ = nullptr;
  TExportCommands* export_ = nullptr;
};

void TFormMain::CreateToolsParts() { tools_ = new TMainWindowTools(this); }

TToolsHost& TFormMain::Tools() { return *tools_; }

void TFormMain::RunAnalyseChecksum() {
  if (tools_->Checksums()->AnalyseChecksum()) tools_->ShowResults(panels_->TabSheetChecksums);
}

void TFormMain::RunChecksumListCommand(TCommand c) {
  TChecksumPanel* checksums = tools_->Checksums();
  switch (c) {
    case TCommand::ChecksumCopy1: checksums->CopySelected(); break;
    case TCommand::ChecksumCopyDetailed1: checksums->CopySelectedWithDetails(); break;
    case TCommand::ChecksumDelete1: checksums->DeleteSelected(); break;
    default: break;
  }
}

void TFormMain::GotoDifference(bool previous) {
  if (previous) {
    if (TFormCompare* f = FormCompareInstance()) f->GotoDifference(true);
    return;
  }
  // No second search starts from a key held down while one runs.
  TAction* a = Action(TCommand::CompareNextDiff1);
  a->SetEnabled(false);
  TScopeExit enable([a] { a->SetEnabled(true); });
  if (TFormCompare* f = FormCompareInstance()) f->GotoDifference(false);
}

void TFormMain::RunExportToFile(TExportGroup group, int tag) { tools_->Export()->ExportToFile(group, tag); }
void TFormMain::RunImport(int tag) { tools_->Export()->Import(tag); }
void TFormMain::RunExportPlain(TPlainExport kind) { tools_->Export()->ExportPlain(kind); }

void TFormMain::RunCopyAs(TExportGroup group, int format) {
  if (group == TExportGroup::SourceCode)
    tools_->Export()->CopyAsSourceCode(format);
  else
    tools_->Export()->CopyAsView(format);
}

void TFormMain::ToolsCommandState(TCommandState& s) {
  if (TFormCompare* compare = FormCompareInstance()) s.CanFindDifference = compare->CanFindDifference();
  TChecksumPanel* checksums = tools_ ? tools_->ExistingChecksums() : nullptr;
  if (!checksums) return;
  TListView* list = checksums->ListViewChecksums;
  if (list->HandleAllocated() && GetFocus() == list->Handle()) {
    s.Focus = TCommandFocus::ChecksumList;
    s.ChecksumRowsSelected = checksums->HasSelectedRows() ? 1 : 0;
  }
}

void TFormMain::ToolsDocumentClosed(TFormHexView* view) {
  // The comparison hears of its documents' end from the documents.
  if (TChecksumPanel* checksums = tools_ ? tools_->ExistingChecksums() : nullptr) checksums->DocumentClosed(view->Document);
  SearchDocumentClosed(view);
}

void TFormMain::MakeResultsPanel() { tools_->MakeResultsPanel(); }

void TFormMain::ShowResultsPage(TTabSheet* page) { tools_->ShowResults(page); }
