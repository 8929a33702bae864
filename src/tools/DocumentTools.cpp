#include "tools/DocumentTools.h"

#include <algorithm>

TToolDataSource* TDocumentCompareSide::Source() {
  TEditStream* stream = doc_->Data();
  if (!stream) return nullptr;
  // The old stream is only compared with, never used: it may be freed.
  if (!source_ || source_->LockableStream() != stream) source_ = std::make_unique<TLockableToolSource>(stream);
  return source_.get();
}

int64_t TDocumentCompareSide::SelStart() { return doc_->Editor()->SelStart(); }
int64_t TDocumentCompareSide::SelLength() { return doc_->Editor()->SelLength(); }

void TDocumentCompareSide::SetSelection(int64_t start, int64_t length) {
  TXmHexEdit* edit = doc_->Editor();
  edit->SetSelStart(start);
  if (length > 0) edit->SetSelLength(length);
}

void TDocumentCompareSide::ScrollToCaretCentered() { doc_->Editor()->ScrollToCaretCentered(); }

// ---------------------------------------------------------------------------
TDocumentComparison::~TDocumentComparison() { SetDocuments(nullptr, nullptr); }

void TDocumentComparison::SetDocuments(TDocument* first, TDocument* second) {
  // Sides first: none may outlive the document it reads.
  session_.First = session_.Second = nullptr;
  firstSide_.reset();
  secondSide_.reset();
  auto rewatch = [this](TDocument*& kept, int& token, TDocument* doc) {
    if (kept == doc) return;
    if (kept) kept->RemoveFreeListener(token);
    kept = doc;
    token = doc ? doc->AddFreeListener([this](TDocument* gone) { Forget(gone); }) : 0;
  };
  rewatch(first_, firstToken_, first);
  rewatch(second_, secondToken_, second);
  if (first_) firstSide_ = std::make_unique<TDocumentCompareSide>(first_);
  if (second_) secondSide_ = std::make_unique<TDocumentCompareSide>(second_);
  session_.First = firstSide_.get();
  session_.Second = secondSide_.get();
}

void TDocumentComparison::Forget(TDocument* doc) {
  // The document has already dropped this listener: only the other one is
  // given back.
  if (doc == first_) first_ = nullptr, firstToken_ = 0;
  if (doc == second_) second_ = nullptr, secondToken_ = 0;
  SetDocuments(first_, second_);
}

// ---------------------------------------------------------------------------
bool CalculateDocumentChecksums(TDocument* doc, TCheckNumberGenerators& generators, bool selectedData) {
  TEditStream* data = doc->Data();
  if (!data) return false;
  TLockableToolSource source(data);
  if (!selectedData) return generators.CalculateChecksums(&source, 0);
  TXmHexEdit* edit = doc->Editor();
  data->SetPosition(edit->SelStart());
  return generators.CalculateChecksums(&source, std::max<int64_t>(edit->SelLength(), 0));
}
