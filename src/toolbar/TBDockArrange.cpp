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

TTBArrangeResult ArrangeDockWindows(std::vector<ITBArrangedWindow*>& DockList, const TTBArrangeParams& P) {
  const bool vertical = P.Vertical;
  const int rowLimit = std::max<int>(0, P.RowLimit);
  bool anyVisible = false;
  for (ITBArrangedWindow* w : DockList) anyVisible = anyVisible || w->VisibleOnDock();
  if (!anyVisible) {
    TTBArrangeResult empty;
    empty.Empty = true;
    empty.Thickness = P.FixAlign ? 1 : 0;
    return empty;
  }

  if (P.LimitToOneRow)
    for (ITBArrangedWindow* w : DockList) w->SetRequestedPosition(0, w->DockPos());

  // The working copy, sorted by (DockRow, DockPos) with the framework's own
  // sort (its order of equal keys is part of the behaviour).
  std::vector<ITBArrangedWindow*> list = DockList;
  int d0 = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->DragMode()) {
      d0 = static_cast<int>(i);
      break;
    }
  SortList(list, [](ITBArrangedWindow* a, ITBArrangedWindow* b, void*) {
    if (a->DockRow() != b->DockRow()) return a->DockRow() < b->DockRow() ? -1 : 1;
    if (a->DockPos() != b->DockPos()) return a->DockPos() < b->DockPos() ? -1 : 1;
    return 0;
  });
  int d = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->DragMode()) {
      d = static_cast<int>(i);
      break;
    }
  if (d0 >= 0 && d >= 0 && list[static_cast<size_t>(d)]->DragSplitting()) {
    // A window splitting its row stays where it was in the list.
    ITBArrangedWindow* w = list[static_cast<size_t>(d)];
    list.erase(list.begin() + d);
    list.insert(list.begin() + std::min<int>(d0, static_cast<int>(list.size())), w);
    d = d0;
  }

  const int n = static_cast<int>(list.size());
  int highestRow = HighestDockRow(DockList);
  std::vector<TRec> recs(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    TRec& r = recs[static_cast<size_t>(i)];
    r.W = list[static_cast<size_t>(i)];
    r.Row = r.W->DockRow();
    r.EffRow = r.W->VisibleOnDock() ? r.Row : -1;
    r.Pos = r.W->DockPos();
  }
  auto rec = [&](int i) -> TRec& { return recs[static_cast<size_t>(i)]; };

  // Windows that want a row of their own: first those asking for a new row
  // before theirs, then the full-size ones.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 && P.LimitToOneRow) continue;
    for (int row = 0; row <= highestRow; ++row) {
      for (int i = 0; i < n; ++i) {
        const bool inPass = pass == 0 ? rec(i).W->InsertRowBefore() : rec(i).W->FullSize();
        if (!inPass || rec(i).Row != row) continue;
        bool shared = false;
        for (int j = 0; j < n; ++j)
          if (j != i && rec(j).Row == row) shared = true;
        if (!shared) continue;
        for (int j = 0; j < n; ++j) {
          if (j == i || rec(j).Row < row) continue;
          ++rec(j).Row;
          if (rec(j).EffRow >= row) ++rec(j).EffRow;
        }
        ++highestRow;
      }
    }
  }

  // Rows without any window (visible or not) close up.
  for (int row = 0; row <= highestRow;) {
    bool used = false;
    for (int i = 0; i < n; ++i)
      if (rec(i).Row == row) used = true;
    if (used) {
      ++row;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (rec(i).Row > row) --rec(i).Row;
      if (rec(i).EffRow > row) --rec(i).EffRow;
    }
    --highestRow;
  }

  // Row by row: who fits, where each one goes, who shrinks.
  for (int row = 0; row <= highestRow; ++row) {
    std::vector<int> inRow;
    int total = 0, totalMin = 0;
    for (int i = 0; i < n; ++i) {
      TRec& r = rec(i);
      if (r.EffRow != row) continue;
      TPoint base = r.W->BaseSize(), border = r.W->DockedBorderSize();
      r.FullLen = r.Len = Along(base, vertical) + Along(border, vertical);
      r.Mode = r.W->ShrinkMode();
      r.MinLen = std::min<int>(std::max<int>(0, r.W->MinShrinkSize()), r.FullLen);
      r.Gap = r.Overlap = 0;
      totalMin += r.Mode == tbsmChevron ? r.MinLen : r.FullLen;
      if (!inRow.empty() && totalMin > rowLimit && !P.LimitToOneRow) {
        // This window and the later ones move down a row.
        for (int j = i; j < n; ++j) {
          if (rec(j).Row >= row) ++rec(j).Row;
          if (rec(j).EffRow >= row) ++rec(j).EffRow;
        }
        ++highestRow;
        break;
      }
      inRow.push_back(i);
      total += r.FullLen;
    }
    const int count = static_cast<int>(inRow.size());
    if (count == 0) continue;
    int excess = total - rowLimit;
    int dInRow = -1, wantD = 0;
    for (int k = 0; k < count; ++k)
      if (inRow[static_cast<size_t>(k)] == d) dInRow = k;
    auto R = [&](int k) -> TRec& { return rec(inRow[static_cast<size_t>(k)]); };

    // Each window as near its wanted offset as the ones before allow.
    int cur = 0, prevEnd = 0, minSoFar = 0;
    for (int k = 0; k < count; ++k) {
      TRec& r = R(k);
      int want = cur == 0 && (r.W->FullSize() || r.W->Stretch()) ? 0 : r.W->DockPos();
      if (k == dInRow) wantD = want;
      want = std::max<int>(want, minSoFar);
      if (cur < want) {
        if (excess <= 0) {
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

    // A dragged window pushed past its wanted offset gets there by taking
    // the gaps before it; the window after it keeps its place.
    if (excess < 0 && dInRow > 0) {
      int endPrev = 0;
      for (int k = 0; k < dInRow; ++k) endPrev += R(k).Gap + R(k).Len;
      int need = endPrev - wantD, taken = 0;
      for (int k = dInRow - 1; k >= 0 && need > 0; --k) {
        int t = std::min<int>(R(k).Gap, need);
        R(k).Gap -= t;
        need -= t;
        taken += t;
      }
      if (taken > 0 && dInRow + 1 < count) R(dInRow + 1).Gap += taken;
    }

    // Gaps go, from the row's end backwards, while the row is too long.
    int used = 0;
    for (int k = 0; k < count; ++k) used += R(k).Gap + R(k).Len;
    for (int k = count - 1; k >= 0 && used > rowLimit; --k) {
      int t = std::min<int>(R(k).Gap, used - rowLimit);
      R(k).Gap -= t;
      used -= t;
    }

    if (excess > 0) {
      // Windows pushed into their neighbours shrink the chevron windows
      // before them (not past the dragged one).
      int avail = 0;
      for (int k = 0; k < count; ++k) {
        TRec& r = R(k);
        if (r.W->DragMode() && count > 1) r.W->SetDragCanSplit(true);
        avail = std::min<int>(avail + r.Overlap, excess);
        const int stop = dInRow >= 0 && dInRow < k ? dInRow : 0;
        for (int j = k - 1; j >= stop && avail > 0; --j) {
          TRec& s = R(j);
          if (s.Mode != tbsmChevron) continue;
          int t = std::min<int>(s.Len - s.MinLen, avail);
          if (t <= 0) continue;
          s.Len -= t;
          excess -= t;
          avail -= t;
        }
      }
    }
    if (excess > 0) {
      // Still too long: shrinkable windows give way, from the last one.
      for (int k = count - 1; k >= 0 && excess > 0; --k) {
        TRec& r = R(k);
        if (r.Mode == tbsmChevron || (r.Mode == tbsmWrap && count == 1)) {
          int t = std::min<int>(r.Len - r.MinLen, excess);
          if (t > 0) {
            r.Len -= t;
            excess -= t;
          }
        }
      }
    }

    // Final offsets; full-size and stretching windows take the free space.
    cur = 0;
    for (int k = 0; k < count; ++k) {
      TRec& r = R(k);
      if (r.W->FullSize() || r.W->Stretch()) {
        r.Len += r.Gap;
        r.Gap = 0;
      }
      cur += r.Gap;
      if (r.W->FullSize()) r.Len = std::max<int>(r.Len, rowLimit);
      if (r.W->Stretch()) {
        if (k + 1 < count) {
          r.Len += R(k + 1).Gap;
          R(k + 1).Gap = 0;
        } else {
          r.Len = std::max<int>(r.Len, rowLimit - cur);
        }
      }
      r.Pos = cur;
      cur += r.Len;
    }
  }

  for (int i = 0; i < n; ++i) {
    TRec& r = rec(i);
    r.W->SetEffectivePosition(r.Row, r.Pos);
    if (P.CommitNewPositions) r.W->SetRequestedPosition(r.Row, r.Pos);
  }
  if (P.CommitNewPositions) DockList = list;

  // Sizes across, row by row; the dock becomes as thick as its rows.
  int rowStart = 0;
  for (int row = 0; row <= highestRow; ++row) {
    std::vector<int> inRow;
    for (int i = 0; i < n; ++i)
      if (rec(i).EffRow == row) inRow.push_back(i);
    if (inRow.empty()) continue;
    std::vector<int> newCurrent(inRow.size());
    int rowSize = 0;
    for (size_t k = 0; k < inRow.size(); ++k) {
      TRec& r = rec(inRow[k]);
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
      r.W->SetLastRowSize(Across(size, vertical));
      rowSize = std::max<int>(rowSize, Across(size, vertical));
    }
    if (rowSize != 0) rowSize += 4;
    for (size_t k = 0; k < inRow.size(); ++k) {
      TRec& r = rec(inRow[k]);
      TRect b = vertical ? MakeRect(rowStart, r.Pos, rowStart + rowSize, r.Pos + r.Len)
                         : MakeRect(r.Pos, rowStart, r.Pos + r.Len, rowStart + rowSize);
      r.W->SetBoundsInDock(b, r.NeedArrange, newCurrent[k]);
    }
    rowStart += rowSize;
  }
  TTBArrangeResult result;
  result.Thickness = rowStart;
  return result;
}
