/*
 * Connects open documents to the tool code that compares and checksums data. A compare side offers
 * one document's stream and its view's selection; TDocumentComparison owns up to two sides and
 * lends them to its session. It listens for the end of both documents, and Forget goes back
 * through SetDocuments to rebuild the sides without the lost one.
 */
#include "tools/DocumentTools.h"

#include <algorithm>

TToolDataSource* TDocumentCompareSide::Source() {
  TEditStream* stream = doc_->Data();
  // The returned source belongs to the side and is replaced once the document has a different
  // stream.
  if (!stream) return nullptr;
  // The old stream is only compared with, never used: it may be freed.
  if (!source_ || source_->LockableStream() != stream) source_ = std::make_unique<TLockableToolSource>(stream);
  return source_.get();
}

int64_t TDocumentCompareSide::SelStart() { return view_->Selection().Start; }
int64_t TDocumentCompareSide::SelLength() { return view_->Selection().Length; }

void TDocumentCompareSide::SetSelection(int64_t start, int64_t length) { view_->Select({start, length}); }

void TDocumentCompareSide::ScrollToCaretCentered() { view_->ScrollToCaretCentered(); }

// ---------------------------------------------------------------------------
TDocumentComparison::~TDocumentComparison() { SetDocuments(nullptr, nullptr, nullptr, nullptr); }

void TDocumentComparison::SetDocuments(TDocument* first, TSelectableView* firstView, TDocument* second,
                                       TSelectableView* secondView) {
  // Sides first: none may outlive the document it reads.
  session_.First = session_.Second = nullptr;
  firstSide_.reset();
  secondSide_.reset();
  auto rewatch = [this](TDocument*& kept, int& token, TDocument* doc) {
    // The same document keeps its listener; registering again would leave two.
    if (kept == doc) return;
    // The listener captures this, so it has to be removed before the comparison goes away; the
    // destructor does so by passing nulls.
    if (kept) kept->RemoveFreeListener(token);
    kept = doc;
    token = doc ? doc->AddFreeListener([this](TDocument* gone) { Forget(gone); }) : 0;
  };
  rewatch(first_, firstToken_, first);
  rewatch(second_, secondToken_, second);
  firstView_ = first_ ? firstView : nullptr;
  secondView_ = second_ ? secondView : nullptr;
  if (first_ && firstView_) firstSide_ = std::make_unique<TDocumentCompareSide>(first_, firstView_);
  if (second_ && secondView_) secondSide_ = std::make_unique<TDocumentCompareSide>(second_, secondView_);
  session_.First = firstSide_.get();
  session_.Second = secondSide_.get();
}

void TDocumentComparison::Forget(TDocument* doc) {
  // The document has already dropped this listener: only the other one is
  // given back.
  if (doc == first_) first_ = nullptr, firstToken_ = 0;
  if (doc == second_) second_ = nullptr, secondToken_ = 0;
  // With the pointer already null, rewatch does not call into the dying document.
  SetDocuments(first_, firstView_, second_, secondView_);
}

// ---------------------------------------------------------------------------
bool CalculateDocumentChecksums(TDocument* doc, TCheckNumberGenerators& generators,
                                std::optional<TByteRange> selection) {
  TEditStream* data = doc->Data();
  if (!data) return false;
  TLockableToolSource source(data);
  if (!selection) return generators.CalculateChecksums(&source, 0);
  // The selection's start reaches the generators only as the stream's position; the call below
  // passes just the length.
  data->SetPosition(selection->Start);
  return generators.CalculateChecksums(&source, std::max<int64_t>(selection->Length, 0));
}
