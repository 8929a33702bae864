// The main window's search parts: find, find again both ways and replace
// (bound in MainFormCommandHandlers.cpp) run through the window's search
// session, the dialogs with the window's pattern histories and its documents;
// "Search all" lists its hits on the results panel's "Search" sheet, which
// shows the active document's hits.
#include "app/MainForm.h"
#include "app/Replace.h"
#include "app/Search.h"
#include "app/SearchResultsSheet.h"
#include "hexedit/HexView.h"

void TFormMain::CreateSearchParts() {
  SearchSession.FindRuns.OnShowSearchResults = [this] { ShowSearchResults(); };
}

void TFormMain::LendSearchHistories() {
  // The dialogs keep their patterns in this window's histories.
  TFormSearch* find = GetFormSearch();
  find->SearchHistory = &Settings.SearchPatterns;
  TFormReplace* replace = GetFormReplace();
  replace->SearchHistory = &Settings.SearchPatterns;
  replace->ReplaceHistory = &Settings.ReplacePatterns;
}

TSearchResultsSheet* TFormMain::CreateSearchResultsSheet(TPageControl* pages) {
  auto* sheet = new TSearchResultsSheet(this, pages);
  sheet->Session = &SearchSession;
  // Made after documents were activated: it lists the active one's hits.
  TFormHexView* window = ActiveDocumentWindow();
  sheet->Refill(window ? window->Document : nullptr, window ? window->HexEdit : nullptr);
  return sheet;
}

void TFormMain::ShowSearchResults() {
  MakeResultsPanel();
  ShowResultsPage(panels_->TabSheetSearchResults);
}

void TFormMain::SearchResultsChanged(TFormHexView* view) {
  if (TSearchResultsSheet* sheet = panels_->TabSheetSearchResults) sheet->Refill(view ? view->Document : nullptr, view ? view->HexEdit : nullptr);
}

void TFormMain::SearchDocumentActivated(TFormHexView*) {
  // A continued search in the document now in front starts from its
  // selection, not from where a run in another document ended.
  SearchSession.DocumentActivated();
}

void TFormMain::SearchDocumentClosed(TFormHexView* view) {
  if (TSearchResultsSheet* sheet = panels_->TabSheetSearchResults) sheet->DocumentClosed(view->Document);
}
