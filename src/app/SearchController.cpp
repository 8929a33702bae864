#include "app/SearchController.h"

#include <optional>

#include "app/SearchStrings.h"
#include "document/Document.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmProgress.h"

void ShowSearchInformation(const String& text) { ShowMessageBox(text, L"", MB_ICONINFORMATION); }

// A cancelled search ends silently: the user stopped it, and "Can't find"
// would claim the rest of the data holds no hit.
void ReportNotFound(const TDocument* doc, TSearchStatus status) {
  if (status == ssNotFound) ShowSearchInformation(Format(LoadStr(SCantFind), {doc->LastSearchText}));
}

void TSearchController::Prepare(TDocument* doc, const TSearchSettings& settings) {
  newSearch_ = true;
  positionFromSelection_ = false;
  TStreamSearcher* s = doc->Searcher.get();
  doc->LastSearchHitOffset = -1;
  doc->LastSearchText = settings.Text;
  s->SetCaseSensitive(settings.CaseSensitive);
  TCharMap map;
  // The plain map of the document's character set: the display map shows
  // filtered bytes as dots and would make them all alike.
  if (settings.UseCharMap)
    map = doc->Encoding().CharMap();
  else
    GetIdentityCharMap(map);
  s->SetCharMap(map);
  direction_ = settings.Direction;
  s->SetBackward(direction_ == TSearchDirection::Backward);
  pattern_ = settings.Pattern;
  s->KeepProgressOnMatch = false;
  s->SetPattern(pattern_);
  s->SetSearchMode(settings.UseCharMap && settings.AlternateSearchMode ? 1 : 0);
  s->ProgressCaption = settings.ProgressCaption;
  s->SetStream(doc->Data());
}

void TSearchController::ReverseDirection(TDocument* doc) {
  if (doc) doc->Searcher->ReverseDirection();
  positionFromSelection_ = true;
}

void TSearchController::Run(TDocument* doc, TSelectableView* view, bool all) {
  if (busy_) return;
  TBusyScope busy(busy_);
  const TStreamSearchResult result = Search(doc, view, all);
  if (!doc) return;
  if (result.Status != ssFound) {
    ReportNotFound(doc, result.Status);
    return;
  }
  if (all) {
    if (OnShowSearchResults) OnShowSearchResults();
    if (hitCapReached_) ShowSearchInformation(Format(LoadStr(SHitCapReached), {TSearchResults::MaxCount}));
  }
}

TStreamSearchResult TSearchController::Search(TDocument* doc, TSelectableView* view, bool all) {
  TStreamSearchResult result;
  result.Status = ssNotFound;
  hitCapReached_ = false;
  if (!doc || !view) return result;
  const TByteRange selection = view->Selection();
  TStreamSearcher* s = ReadyToRun(doc);
  // Every level taken is released, also when the lock is refused.
  TStreamLock lock(doc->Data(), false, loReportInDialog);
  lock.RequireGranted();
  TSearchResults* results = doc->SearchResults.get();
  std::optional<TSearchResultsUpdate> bracket;
  TStreamSearcher::TFoundEvent onFound;
  if (all) {
    bracket.emplace(results);
    onFound = [this, results](TStreamSearchResult& hit, int64_t& delta) {
      delta = 0;
      if (!results->Add(hit.Position, hit.Length)) {
        hitCapReached_ = true;
        return false;
      }
      return true;
    };
  }
  TSearchRunCallbacks callbacks(s, std::move(onFound));
  if (newSearch_) {
    newSearch_ = false;
    // A reversed new run starts at the selection in the searcher's own
    // direction, as a reversed continued run does.
    const int64_t start = positionFromSelection_
                              ? ContinuedSearchStart(selection.Start, selection.Length, selection.Start, true,
                                                     s->Backward())
                              : NewSearchStart(direction_, selection.Start, selection.Length);
    s->FindFirst(result, start);
  } else {
    // A continued run goes through gigabytes as a new one does: with the
    // progress window and its Cancel (the searcher closes it at the end).
    InitProgress(s->ProgressCaption, L"", 0, doc->Data()->GetSize(), true);
    s->FindNext(result, ContinuedSearchStart(selection.Start, selection.Length, doc->LastSearchHitOffset,
                                             positionFromSelection_, s->Backward()));
  }
  // A hit over the cap is not one of the list's: the last listed one is selected.
  if (hitCapReached_ && results->Count() > 0) {
    const TSearchResult last = results->Items(results->Count() - 1);
    result.Position = last.Offset;
    result.Length = last.Length;
  }
  if (result.Status == ssFound) {
    doc->LastSearchHitOffset = result.Position;
    view->Select({result.Position, result.Length});
    view->ScrollToCaretCentered();
  }
  return result;
}

int64_t TSearchController::ReplaceStartOf(TByteRange selection) const {
  return ReplaceStart(direction_, selection.Start);
}

TStreamSearchResult TSearchController::FindFromReplaceStart(TDocument* doc, TByteRange selection) {
  TStreamSearchResult result;
  result.Status = ssNotFound;
  if (!doc) return result;
  ReadyToRun(doc)->FindFirst(result, ReplaceStartOf(selection));
  return result;
}

TStreamSearcher* ReadyToRun(TDocument* doc) {
  // A refresh or a reload gives the document a new stream and frees the old
  // one: a run reads the stream the document has now.
  doc->Searcher->SetStream(doc->Data());
  return doc->Searcher.get();
}
