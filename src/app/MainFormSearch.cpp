// The main window's search commands: find, find again both ways and
// replace drive the find and replace dialogs with the window's pattern
// histories; "Search all" lists its hits on the results panel's "Search"
// sheet, which shows the active document's hits.
#include "app/MainForm.h"
#include "app/Replace.h"
#include "app/SearchCommands.h"
#include "app/SearchResultsSheet.h"
#include "hexedit/HexView.h"

void TFormMain::CreateSearchActions() {
  auto on = [this](TCommand c, std::function<void()> run) {
    Action(c)->OnExecute = [this, run](TObject*) {
      // The dialogs keep their patterns in this window's histories.
      TFormSearch* find = GetFormSearch();
      find->SearchHistory = &Settings.SearchPatterns;
      find->OnShowSearchResults = [this] { ShowSearchResults(); };
      TFormReplace* replace = GetFormReplace();
      replace->SearchHistory = &Settings.SearchPatterns;
      replace->ReplaceHistory = &Settings.ReplacePatterns;
      run();
    };
  };
  on(TCommand::SearchFind1, ExecuteSearchFind);
  on(TCommand::SearchFindAgain1, [] { ExecuteSearchFindAgain(false); });
  on(TCommand::SearchFindAgainReversed1, [] { ExecuteSearchFindAgain(true); });
  on(TCommand::SearchReplace1, ExecuteSearchReplace);
}

void TFormMain::CreateSearchResultsSheet() {
  TabSheetSearchResults = new TSearchResultsSheet(this, ResultsPageControl);
  // Made after documents were activated: it lists the active one's hits.
  TabSheetSearchResults->Refill(ActiveDocumentWindow ? ActiveDocumentWindow->Document : nullptr);
}

void TFormMain::ShowSearchResults() {
  MakeResultsPanel();
  ShowResultsPage(TabSheetSearchResults);
}

void TFormMain::SearchResultsChanged(TFormHexView* doc) {
  if (TabSheetSearchResults) TabSheetSearchResults->Refill(doc ? doc->Document : nullptr);
}

void TFormMain::SearchDocumentActivated(TFormHexView* doc) {
  // A continued search in the document now in front starts from its
  // selection, not from where a run in another document ended. The dialogs
  // not made yet have nothing to continue.
  TDocument* document = doc ? doc->Document : nullptr;
  if (TFormSearch* find = FormSearchInstance()) find->AttachDocument(document);
  if (TFormReplace* replace = FormReplaceInstance()) replace->AttachDocument(document);
}

void TFormMain::SearchDocumentClosed(TFormHexView* doc) {
  if (TabSheetSearchResults) TabSheetSearchResults->DocumentClosed(doc->Document);
}
