#include "toolbar/TBDockArrange.h"

#include <algorithm>

#include "toolbar/TBCommon.h"

namespace {

struct TRec {
  ITBArrangedWindow* W = nullptr;
  int Row = 0, EffRow = -1, Pos = 0;
  int Gap = 0, Overlap = 0, FullLen = 0, MinLen = 0, Len = 0;
  TTBShrinkMode Mode = tbsmNone;
  bool NeedArrange = false;
};

int Along(const TPoint& p, bool vertical) { return vertical ? p.y : p.x; }
int Across(const TPoint& p, bool vertical) { return vertical ? p.x : p.y; }

}  // namespace

int HighestDockRow(const std::vector<ITBArrangedWindow*>& Windows) {
  int h = -1;
  for (ITBArrangedWindow* w : Windows) h = std::max<int>(h, w->DockRow());
  return h;
}

int RowAtOffset(const std::vector<int>& RowSizes, int Offset) {
  int end = 0;
  for (size_t r = 0; r < RowSizes.size(); ++r) {
    end += RowSizes[r];
    if (RowSizes[r] != 0 && end > Offset) return static_cast<int>(r);
  }
  return static_cast<int>(RowSizes.size());
}

namespace {

// One arrangement: the dock's windows as records in sorted order, moved
// through the steps below.
class TDockArrangement {
 public:
  TDockArrangement(std::vector<ITBArrangedWindow*>& DockList, const TTBArrangeParams& P)
      : dockList_(DockList), p_(P), vertical_(P.Vertical), rowLimit_(std::max<int>(0, P.RowLimit)) {}

  TTBArrangeResult Run() {
    if (P().LimitToOneRow)
      for (ITBArrangedWindow* w : dockList_) w->SetRequestedPosition(0, w->DockPos());
    SortWorkingCopy();
    MakeRecords();
    GiveOwnRows();
    CloseEmptyRows();
    for (int row = 0; row <= highestRow_; ++row) ArrangeRow(row);
    StorePositions();
    TTBArrangeResult result;
    result.Thickness = SizeRows();
    return result;
  }

 private:
  const TTBArrangeParams& P() const { return p_; }
  TRec& Rec(int i) { return recs_[static_cast<size_t>(i)]; }
  int Count() const { return static_cast<int>(recs_.size()); }

  // The working copy, sorted by (DockRow, DockPos) with the framework's own
  // sort (its order of equal keys is part of the behaviour).
  void SortWorkingCopy() {
    list_ = dockList_;
    const int d0 = FirstDragged();
    SortList(list_, [](ITBArrangedWindow* a, ITBArrangedWindow* b, void*) {
      if (a->DockRow() != b->DockRow()) return a->DockRow() < b->DockRow() ? -1 : 1;
      if (a->DockPos() != b->DockPos()) return a->DockPos() < b->DockPos() ? -1 : 1;
      return 0;
    });
    dragged_ = FirstDragged();
    if (d0 >= 0 && dragged_ >= 0 && list_[static_cast<size_t>(dragged_)]->DragSplitting()) {
      // A window splitting its row stays where it was in the list.
      ITBArrangedWindow* w = list_[static_cast<size_t>(dragged_)];
      list_.erase(list_.begin() + dragged_);
      list_.insert(list_.begin() + std::min<int>(d0, static_cast<int>(list_.size())), w);
      dragged_ = d0;
    }
  }
  int FirstDragged() const {
    for (size_t i = 0; i < list_.size(); ++i)
      if (list_[i]->DragMode()) return static_cast<int>(i);
    return -1;
  }

  void MakeRecords() {
    highestRow_ = HighestDockRow(dockList_);
    recs_.resize(list_.size());
    for (size_t i = 0; i < list_.size(); ++i) {
      TRec& r = recs_[i];
      r.W = list_[i];
      r.Row = r.W->DockRow();
      r.EffRow = r.W->VisibleOnDock() ? r.Row : -1;
      r.Pos = r.W->DockPos();
    }
  }

  // Windows from index First on with a row at or below Row move one row down.
  void MoveDown(int Row, int First, int Except = -1) {
    for (int j = First; j < Count(); ++j) {
      if (j == Except || Rec(j).Row < Row) continue;
      ++Rec(j).Row;
      if (Rec(j).EffRow >= Row) ++Rec(j).EffRow;
    }
    ++highestRow_;
  }

  // Windows that want a row of their own: first those asking for a new row
  // before theirs, then the full-size ones.
  void GiveOwnRows() {
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0 && P().LimitToOneRow) continue;
      for (int row = 0; row <= highestRow_; ++row)
        for (int i = 0; i < Count(); ++i) {
          const bool inPass = pass == 0 ? Rec(i).W->InsertRowBefore() : Rec(i).W->FullSize();
          if (!inPass || Rec(i).Row != row) continue;
          bool shared = false;
          for (int j = 0; j < Count(); ++j)
            if (j != i && Rec(j).Row == row) shared = true;
          if (shared) MoveDown(row, 0, i);
        }
    }
  }

  // Rows without any window (visible or not) close up.
  void CloseEmptyRows() {
    for (int row = 0; row <= highestRow_;) {
      bool used = false;
      for (int i = 0; i < Count(); ++i)
        if (Rec(i).Row == row) used = true;
      if (used) {
        ++row;
        continue;
      }
      for (TRec& r : recs_) {
        if (r.Row > row) --r.Row;
        if (r.EffRow > row) --r.EffRow;
      }
      --highestRow_;
    }
  }

  // Who fits, where each one goes, who shrinks.
  void ArrangeRow(int Row) {
    int total = 0;
    CollectRow(Row, total);
    if (inRow_.empty()) return;
    excess_ = total - rowLimit_;
    dInRow_ = -1;
    for (size_t k = 0; k < inRow_.size(); ++k)
      if (inRow_[k] == dragged_) dInRow_ = static_cast<int>(k);
    PlaceNearWanted();
    if (excess_ < 0 && dInRow_ > 0) LetDraggedReachItsPlace();
    FitGaps();
    if (excess_ > 0) ShrinkIntoOverlaps();
    if (excess_ > 0) ShrinkFromEnd();
    FinalPositions();
  }
  TRec& R(int k) { return Rec(inRow_[static_cast<size_t>(k)]); }
  int RowCount() const { return static_cast<int>(inRow_.size()); }

  // The row's windows in list order, until their least lengths overflow the
  // row: that window and the later ones wrap to the next row.
  void CollectRow(int Row, int& Total) {
    inRow_.clear();
    int totalMin = 0;
    for (int i = 0; i < Count(); ++i) {
      TRec& r = Rec(i);
      if (r.EffRow != Row) continue;
      const TPoint base = r.W->BaseSize(), border = r.W->DockedBorderSize();
      r.FullLen = r.Len = Along(base, vertical_) + Along(border, vertical_);
      r.Mode = r.W->ShrinkMode();
      r.MinLen = std::min<int>(std::max<int>(0, r.W->MinShrinkSize()), r.FullLen);
      r.Gap = r.Overlap = 0;
      totalMin += r.Mode == tbsmChevron ? r.MinLen : r.FullLen;
      if (!inRow_.empty() && totalMin > rowLimit_ && !P().LimitToOneRow) {
        MoveDown(Row, i);
        return;
      }
      inRow_.push_back(i);
      Total += r.FullLen;
    }
  }

  // Each window as near its wanted offset as the ones before allow.
  void PlaceNearWanted() {
    int cur = 0, prevEnd = 0, minSoFar = 0;
    for (int k = 0; k < RowCount(); ++k) {
      TRec& r = R(k);
      int want = cur == 0 && (r.W->FullSize() || r.W->Stretch()) ? 0 : r.W->DockPos();
      if (k == dInRow_) wantD_ = want;
      want = std::max<int>(want, minSoFar);
      if (cur < want) {
        if (excess_ <= 0) {
          r.Gap = want - cur;
          cur = want;
        } else {
          want = cur;
        }
      } else if (want < prevEnd) {
        r.Overlap = prevEnd - want;
      }
      cur += r.Len;
      prevEnd = want + r.Len;
      minSoFar += r.MinLen;
    }
  }

  // A dragged window pushed past its wanted offset gets there by taking
  // the gaps before it; the window after it keeps its place.
  void LetDraggedReachItsPlace() {
    int endPrev = 0;
    for (int k = 0; k < dInRow_; ++k) endPrev += R(k).Gap + R(k).Len;
    int need = endPrev - wantD_, taken = 0;
    for (int k = dInRow_ - 1; k >= 0 && need > 0; --k) {
      const int t = std::min<int>(R(k).Gap, need);
      R(k).Gap -= t;
      need -= t;
      taken += t;
    }
    if (taken > 0 && dInRow_ + 1 < RowCount()) R(dInRow_ + 1).Gap += taken;
  }

  // Gaps go, from the row's end backwards, while the row is too long.
  void FitGaps() {
    int used = 0;
    for (int k = 0; k < RowCount(); ++k) used += R(k).Gap + R(k).Len;
    for (int k = RowCount() - 1; k >= 0 && used > rowLimit_; --k) {
      const int t = std::min<int>(R(k).Gap, used - rowLimit_);
      R(k).Gap -= t;
      used -= t;
    }
  }

  // Windows pushed into their neighbours shrink the chevron windows before
  // them (not past the dragged one).
  void ShrinkIntoOverlaps() {
    int avail = 0;
    for (int k = 0; k < RowCount(); ++k) {
      TRec& r = R(k);
      if (r.W->DragMode() && RowCount() > 1) r.W->SetDragCanSplit(true);
      avail = std::min<int>(avail + r.Overlap, excess_);
      const int stop = dInRow_ >= 0 && dInRow_ < k ? dInRow_ : 0;
      for (int j = k - 1; j >= stop && avail > 0; --j) {
        TRec& s = R(j);
        if (s.Mode != tbsmChevron) continue;
        const int t = std::min<int>(s.Len - s.MinLen, avail);
        if (t <= 0) continue;
        s.Len -= t;
        excess_ -= t;
        avail -= t;
      }
    }
  }

  // Still too long: shrinkable windows give way, from the last one.
  void ShrinkFromEnd() {
    for (int k = RowCount() - 1; k >= 0 && excess_ > 0; --k) {
      TRec& r = R(k);
      if (r.Mode == tbsmChevron || (r.Mode == tbsmWrap && RowCount() == 1)) {
        const int t = std::min<int>(r.Len - r.MinLen, excess_);
        if (t > 0) {
          r.Len -= t;
          excess_ -= t;
        }
      }
    }
  }

  // Final offsets; full-size and stretching windows take the free space.
  void FinalPositions() {
    int cur = 0;
    for (int k = 0; k < RowCount(); ++k) {
      TRec& r = R(k);
      if (r.W->FullSize() || r.W->Stretch()) {
        r.Len += r.Gap;
        r.Gap = 0;
      }
      cur += r.Gap;
      if (r.W->FullSize()) r.Len = std::max<int>(r.Len, rowLimit_);
      if (r.W->Stretch()) {
        if (k + 1 < RowCount()) {
          r.Len += R(k + 1).Gap;
          R(k + 1).Gap = 0;
        } else {
          r.Len = std::max<int>(r.Len, rowLimit_ - cur);
        }
      }
      r.Pos = cur;
      cur += r.Len;
    }
  }

  void StorePositions() {
    for (TRec& r : recs_) {
      r.W->SetEffectivePosition(r.Row, r.Pos);
      if (P().CommitNewPositions) r.W->SetRequestedPosition(r.Row, r.Pos);
    }
    if (P().CommitNewPositions) dockList_ = list_;
  }

  // Sizes across, row by row; the dock becomes as thick as its rows (the
  // result).
  int SizeRows() {
    int rowStart = 0;
    for (int row = 0; row <= highestRow_; ++row) {
      std::vector<int> inRow;
      for (int i = 0; i < Count(); ++i)
        if (Rec(i).EffRow == row) inRow.push_back(i);
      if (inRow.empty()) continue;
      std::vector<int> newCurrent(inRow.size());
      int rowSize = 0;
      for (size_t k = 0; k < inRow.size(); ++k) {
        TRec& r = Rec(inRow[k]);
        const int cs = r.Len >= r.FullLen ? 0 : r.Len;
        newCurrent[k] = cs;
        TPoint size;
        if (r.Mode != tbsmNone && r.W->CurrentSize() != cs) {
          r.W->SetCurrentSize(cs);
          size = r.W->ArrangeContentsForDock();
          r.NeedArrange = true;
        } else if (r.Mode == tbsmWrap && r.Len < r.FullLen) {
          size = r.W->ClientSize();
        } else {
          size = r.W->BaseSize();
        }
        r.W->SetLastRowSize(Across(size, vertical_));
        rowSize = std::max<int>(rowSize, Across(size, vertical_));
      }
      if (rowSize != 0) rowSize += 4;
      for (size_t k = 0; k < inRow.size(); ++k) {
        TRec& r = Rec(inRow[k]);
        const TRect b = vertical_ ? MakeRect(rowStart, r.Pos, rowStart + rowSize, r.Pos + r.Len)
                                  : MakeRect(r.Pos, rowStart, r.Pos + r.Len, rowStart + rowSize);
        r.W->SetBoundsInDock(b, r.NeedArrange, newCurrent[k]);
      }
      rowStart += rowSize;
    }
    return rowStart;
  }

  std::vector<ITBArrangedWindow*>& dockList_;
  const TTBArrangeParams& p_;
  const bool vertical_;
  const int rowLimit_;
  std::vector<ITBArrangedWindow*> list_;
  int dragged_ = -1;  // index of the dragged window in the sorted list
  std::vector<TRec> recs_;
  int highestRow_ = -1;
  // The row being arranged: its windows' indexes, how much it is too long,
  // the dragged window's index in it and the offset it wants.
  std::vector<int> inRow_;
  int excess_ = 0, dInRow_ = -1, wantD_ = 0;
};

}  // namespace

TTBArrangeResult ArrangeDockWindows(std::vector<ITBArrangedWindow*>& DockList, const TTBArrangeParams& P) {
  bool anyVisible = false;
  for (ITBArrangedWindow* w : DockList) anyVisible = anyVisible || w->VisibleOnDock();
  if (!anyVisible) {
    TTBArrangeResult empty;
    empty.Empty = true;
    empty.Thickness = P.FixAlign ? 1 : 0;
    return empty;
  }
  return TDockArrangement(DockList, P).Run();
}
