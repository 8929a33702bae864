// The main window's search commands: find, find again both ways and
// replace run through the window's search session, the dialogs with the
// window's pattern histories; "Search all" lists its hits on the results
// panel's "Search" sheet, which shows the active document's hits.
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
      TFormReplace* replace = GetFormReplace();
      replace->SearchHistory = &Settings.SearchPatterns;
      replace->ReplaceHistory = &Settings.ReplacePatterns;
      run();
    };
  };
  SearchSession.FindRuns.OnShowSearchResults = [this] { ShowSearchResults(); };
  on(TCommand::SearchFind1, [this] { ExecuteSearchFind(SearchSession); });
  on(TCommand::SearchFindAgain1, [this] { ExecuteSearchFindAgain(SearchSession, false); });
  on(TCommand::SearchFindAgainReversed1, [this] { ExecuteSearchFindAgain(SearchSession, true); });
  on(TCommand::SearchReplace1, [this] { ExecuteSearchReplace(SearchSession); });
}

void TFormMain::CreateSearchResultsSheet() {
  TabSheetSearchResults = new TSearchResultsSheet(this, ResultsPageControl);
  TabSheetSearchResults->Session = &SearchSession;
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

void TFormMain::SearchDocumentActivated(TFormHexView*) {
  // A continued search in the document now in front starts from its
  // selection, not from where a run in another document ended.
  SearchSession.DocumentActivated();
}

void TFormMain::SearchDocumentClosed(TFormHexView* doc) {
  if (TabSheetSearchResults) TabSheetSearchResults->DocumentClosed(doc->Document);
}
