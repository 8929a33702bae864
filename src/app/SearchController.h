#pragma once
// Preparing and running a search over a document: the find dialog, the
// replace dialog and "Find again" (F3, Shift+F3) hand it the document, the
// view that shows it (where a run starts, where its hit is selected) and the
// settings, and let it select the next hit or list every hit.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/SearchGeometry.h"
#include "data/XmSearch.h"
#include "data/XmStreams.h"
#include "document/Document.h"
#include "document/SearchResults.h"
#include "rtl/SysUtils.h"


// What one search looks for and how.
struct TSearchSettings {
  // The pattern as typed: named in the messages.
  String Text;
  std::vector<uint8_t> Pattern;
  // The pattern is Text in the searched document's character set: made
  // again for each document the settings are applied to.
  bool InDocumentEncoding = false;
  bool CaseSensitive = true;
  // Bytes compare through the document's character set (text), else as they are.
  bool UseCharMap = false;
  bool AlternateSearchMode = false;
  TSearchDirection Direction = TSearchDirection::Forward;
  String ProgressCaption;
};

class TSearchController {
 public:
  // Sets the document's searcher up for the settings; the next run starts a
  // new search from the selection.
  void Prepare(TDocument* doc, const TSearchSettings& settings);
  // The next run goes on from where the last one ended.
  void Continue() { newSearch_ = false; }
  // The next continued run starts from the document's selection.
  void Attach() { positionFromSelection_ = true; }
  // Flips the searcher's direction; the next run starts from the selection.
  void ReverseDirection(TDocument* doc);
  // One run over the document from the view's selection that selects the
  // hit in the view, or with `all` lists every hit; then "not found" (not
  // after Cancel) and a reached hit cap are reported. The view shows the
  // document (both null: nothing is searched).
  // Ignored while a run is going on.
  void Run(TDocument* doc, TSelectableView* view, bool all);
  // The run itself, reporting nothing.
  TStreamSearchResult Search(TDocument* doc, TSelectableView* view, bool all);
  // A run from where a replace begins at the selection (see ReplaceStart)
  // with the caller's callbacks on the searcher; nothing is selected or
  // reported.
  TStreamSearchResult FindFromReplaceStart(TDocument* doc, TByteRange selection);
  int64_t ReplaceStartOf(TByteRange selection) const;

  const std::vector<uint8_t>& Pattern() const { return pattern_; }
  TSearchDirection Direction() const { return direction_; }

  // Shows the results panel on its "Search" sheet after a "Search all" with hits.
  std::function<void()> OnShowSearchResults;

 private:
  bool busy_ = false;
  bool newSearch_ = false;
  bool positionFromSelection_ = false;
  // "Search all" stopped at the result list's cap.
  bool hitCapReached_ = false;
  std::vector<uint8_t> pattern_;
  TSearchDirection direction_ = TSearchDirection::Forward;
};

// Sets a searcher's hit and end-of-run callbacks for one run and clears both
// when the run ends, however it ends, so that no later run inherits them.
class TSearchRunCallbacks {
 public:
  TSearchRunCallbacks(TStreamSearcher* searcher, TStreamSearcher::TFoundEvent onFound,
                      TStreamSearcher::TSearchDoneEvent onDone = nullptr)
      : searcher_(searcher) {
    searcher_->SetOnFound(std::move(onFound));
    searcher_->OnSearchDone = std::move(onDone);
  }
  ~TSearchRunCallbacks() {
    searcher_->SetOnFound(nullptr);
    searcher_->OnSearchDone = nullptr;
  }
  TSearchRunCallbacks(const TSearchRunCallbacks&) = delete;
  TSearchRunCallbacks& operator=(const TSearchRunCallbacks&) = delete;

 private:
  TStreamSearcher* searcher_;
};

// Clears a result list and holds back its change notice until the scope ends.
class TSearchResultsUpdate {
 public:
  explicit TSearchResultsUpdate(TSearchResults* results) : results_(results) {
    results_->BeginUpdate();
    results_->Clear();
  }
  ~TSearchResultsUpdate() { results_->EndUpdate(); }
  TSearchResultsUpdate(const TSearchResultsUpdate&) = delete;
  TSearchResultsUpdate& operator=(const TSearchResultsUpdate&) = delete;

 private:
  TSearchResults* results_;
};

// Sets a flag for the life of a scope.
class TBusyScope {
 public:
  explicit TBusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusyScope() { flag_ = false; }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  bool& flag_;
};

// An information box with the program's title.
void ShowSearchInformation(const String& text);
// "Can't find" with the document's pattern text after a run that looked
// through its data in vain. A run the user cancelled has not: it reports
// nothing.
void ReportNotFound(const TDocument* doc, TSearchStatus status);
// The document's searcher over the stream its hex edit has now (the searcher
// is prepared once and run many times, across refreshes and reloads).
TStreamSearcher* ReadyToRun(TDocument* doc);
