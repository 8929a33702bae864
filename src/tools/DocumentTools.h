#pragma once
// Compare and checksums over documents (TDocument), apart from any window:
// the dialogs and the panel choose the documents and hand over the
// selections of the windows that show them, and show what these find.
#include <memory>
#include <optional>

#include "document/Document.h"
#include "tools/XmCheckNumbers.h"
#include "tools/XmCompare.h"
#include "tools/XmToolDataStream.h"

// One document of a comparison. A refresh or a reload replaces (and frees)
// the document's edit stream, so the stream is asked of the document at
// each use, never kept; the selection is the view's that shows it.
class TDocumentCompareSide : public TCompareSide {
 public:
  TDocumentCompareSide(TDocument* doc, TSelectableView* view) : doc_(doc), view_(view) {}
  TToolDataSource* Source() override;
  int64_t SelStart() override;
  int64_t SelLength() override;
  void SetSelection(int64_t start, int64_t length) override;
  void ScrollToCaretCentered() override;

 private:
  // The comparison that made the side forgets it before the document goes,
  // and the view with it.
  TDocument* doc_;
  TSelectableView* view_;
  std::unique_ptr<TLockableToolSource> source_;
};

// Two documents compared step by step, each with the view that shows it
// (the hex edit control of its window: the selections a search starts from
// and the difference it shows). It keeps them between searches without
// owning them and hears of each document's end through its free notice
// (its window gives the document back before its control goes): it keeps
// the other one, but compares nothing until it is given two again.
class TDocumentComparison {
 public:
  TDocumentComparison() = default;
  ~TDocumentComparison();
  TDocumentComparison(const TDocumentComparison&) = delete;
  TDocumentComparison& operator=(const TDocumentComparison&) = delete;

  // The two documents and their views (either document may be null, its
  // view then too); the next search is the first of a new comparison only
  // after Restart.
  void SetDocuments(TDocument* first, TSelectableView* firstView, TDocument* second, TSelectableView* secondView);
  TDocument* First() const { return first_; }
  TDocument* Second() const { return second_; }
  // The next search starts at offset 0 of both documents.
  void Restart() { session_.StartPending = true; }

  bool CanFindDifference() { return session_.CanFindDifference(); }
  // See TCompareSession::FindDifference; false without two documents.
  bool FindDifference(bool backward) { return session_.FindDifference(backward); }
  String NothingFoundAtStartMessage() { return session_.NothingFoundAtStartMessage(); }
  String NoFurtherDifferencesMessage() { return session_.NoFurtherDifferencesMessage(); }

 private:
  void Forget(TDocument* doc);
  TDocument* first_ = nullptr;
  TDocument* second_ = nullptr;
  TSelectableView* firstView_ = nullptr;
  TSelectableView* secondView_ = nullptr;
  int firstToken_ = 0, secondToken_ = 0;
  std::unique_ptr<TDocumentCompareSide> firstSide_, secondSide_;
  TCompareSession session_;
};

// Runs the generators over the document's data as it is now (its edits
// included): the whole of it, or with a selection (the view's) from its
// start over its length (to the end when it is empty). A refused lock
// raises the silent abort; false when the user cancelled (the generators'
// results are then reset).
bool CalculateDocumentChecksums(TDocument* doc, TCheckNumberGenerators& generators,
                                std::optional<TByteRange> selection);
