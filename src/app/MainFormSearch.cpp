// The main window's search commands: find, find again both ways and
// replace run through the window's search session, the dialogs with the
// window's pattern histories and its documents; "Search all" lists its hits on the results
// panel's "Search" sheet, which shows the active document's hits.
#include "app/MainForm.h"
#include "app/Replace.h"
#include "app/SearchCommands.h"
#include "app/SearchResultsSheet.h"
#include "hexedit/HexView.h"

void TFormMain::CreateSearchParts() {
  SearchSession.FindRuns.OnShowSearchResults = [this] { ShowSearchResults(); };
}

void TFormMain::RunSearchCommand(TCommand c) {
  // The dialogs keep their patterns in this window's histories.
  TFormSearch* find = GetFormSearch();
  find->SearchHistory = &Settings.SearchPatterns;
  TFormReplace* replace = GetFormReplace();
  replace->SearchHistory = &Settings.SearchPatterns;
  replace->ReplaceHistory = &Settings.ReplacePatterns;
  switch (c) {
    case TCommand::SearchFind1: ExecuteSearchFind(SearchSession, *this); break;
    case TCommand::SearchFindAgain1: ExecuteSearchFindAgain(SearchSession, *this, false); break;
    case TCommand::SearchFindAgainReversed1: ExecuteSearchFindAgain(SearchSession, *this, true); break;
    case TCommand::SearchReplace1: ExecuteSearchReplace(SearchSession, *this); break;
    default: break;
  }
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
