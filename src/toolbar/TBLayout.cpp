#include "toolbar/TBLayout.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "toolbar/TBItem.h"

namespace {

struct TLine {
  std::vector<int> Items;
  bool AlongX = true;
  int Cross = 0;  // where the line starts across (y of a row, x of a column)
  int Thickness = 0;
};

// Shows what passes the item rules, then hides separators that follow a
// separator or no shown item, and trailing ones.
void ApplyVisibility(std::vector<TTBLayoutViewer>& v, const std::vector<char>& offEdge, std::vector<char>& show) {
  const size_t n = v.size();
  bool afterItem = false;
  for (size_t i = 0; i < n; ++i) {
    if (v[i].IsChevron) {
      show[i] = 0;
      continue;
    }
    if (v[i].Separator)
      show[i] = v[i].Candidate && afterItem;
    else
      show[i] = v[i].Candidate && !offEdge[i];
    if (show[i]) afterItem = !v[i].Separator;
  }
  for (size_t i = n; i-- > 0;) {
    if (v[i].IsChevron || !show[i]) continue;
    if (!v[i].Separator) break;
    show[i] = 0;
  }
}

}  // namespace

namespace {

// One run of the layout: the steps below share the viewers' working state
// and write it back to the viewers at the end.
class TLayoutRun {
 public:
  TLayoutRun(std::vector<TTBLayoutViewer>& v, const TTBLayoutParams& p, TTBLayoutResult& r)
      : v_(v), p_(p), r_(r), n_(static_cast<int>(v.size())), vertical_(p.Orientation == tbvoVertical), m_(p.Margins) {
    const size_t n = v.size();
    show_.assign(n, 0);
    offEdge_.assign(n, 0);
    lineSep_.assign(n, 0);
    clipped_.assign(n, 0);
    rowBreak_.assign(n, 0);
    bounds_.assign(n, MakeRect(0, 0, 0, 0));
    for (const TTBLayoutViewer& x : v) {
      width_.push_back(x.Width);
      height_.push_back(x.Height);
    }
  }

  bool Run() {
    ApplyVisibility(v_, offEdge_, show_);
    EqualizeSameWidths();
    std::tie(baseAlong_, baseAcross_) = BaseSize();
    HideBehindChevron();
    std::tie(baseAlong_, baseAcross_) = BaseSize();
    wrap_ = p_.WrapOffset > 0 ? std::max(1, p_.WrapOffset - static_cast<int>(m_.right)) : 0;
    PlaceViewers();
    FinishLines();
    AddMarginsAndMirror();
    LimitPopupHeight();
    SpanLineSeparators();
    PlaceChevron();
    return StoreResults();
  }

 private:
  int& W(int i) { return width_[static_cast<size_t>(i)]; }
  int& H(int i) { return height_[static_cast<size_t>(i)]; }
  bool S(int i) const { return show_[static_cast<size_t>(i)] != 0; }
  TTBLayoutViewer& Vw(int i) { return v_[static_cast<size_t>(i)]; }
  TRect& B(int i) { return bounds_[static_cast<size_t>(i)]; }
  int Along(int i) { return vertical_ ? H(i) : W(i); }
  int Across(int i) { return vertical_ ? W(i) : H(i); }
  // Toolbar-size items of views that are not vertical run along x.
  bool RunsAlongX(int i) { return Vw(i).ToolbarSize && !vertical_; }

  // Viewers that answer UsesSameWidth take the largest such width.
  void EqualizeSameWidths() {
    int same = 0;
    for (int i = 0; i < n_; ++i)
      if (S(i) && Vw(i).UsesSameWidth) same = std::max(same, W(i));
    for (int i = 0; i < n_; ++i)
      if (S(i) && Vw(i).UsesSameWidth) W(i) = same;
  }

  // The shown lengths along the orientation, and the largest thickness.
  std::pair<int, int> BaseSize() {
    int a = 0, c = 0;
    for (int i = 0; i < n_; ++i)
      if (S(i)) {
        a += Along(i);
        c = std::max(c, Across(i));
      }
    return {a, c};
  }

  // The lowest priorities go behind the chevron, one at a time.
  void HideBehindChevron() {
    for (int i = 0; i < n_; ++i)
      if (Vw(i).IsChevron) chevron_ = i;
    r_.ChevronUsed = r_.ChevronEnabled = false;
    if (chevron_ < 0 || p_.ChevronOffset <= 0 || p_.ChevronOffset >= baseAlong_) return;
    const int avail = p_.ChevronOffset - p_.ChevronSize;
    for (;;) {
      const int total = BaseSize().first;
      int items = 0;
      for (int i = 0; i < n_; ++i)
        if (S(i) && !Vw(i).Separator) ++items;
      if (total <= avail || items < 2) break;
      const int victim = LowestPriorityShown();
      if (victim < 0) break;
      offEdge_[static_cast<size_t>(victim)] = 1;
      r_.ChevronUsed = true;
      if (!Vw(victim).IsControl) r_.ChevronEnabled = true;
      ApplyVisibility(v_, offEdge_, show_);
    }
  }

  // The shown non-separator last in the priority list, or the last one.
  int LowestPriorityShown() {
    if (p_.UsePriorityList && !p_.PriorityOrder.empty())
      for (auto it = p_.PriorityOrder.rbegin(); it != p_.PriorityOrder.rend(); ++it)
        if (*it >= 0 && *it < n_ && S(*it) && !Vw(*it).Separator) return *it;
    for (int i = n_; i-- > 0;)
      if (S(i) && !Vw(i).Separator) return i;
    return -1;
  }

  void StartLine(bool alongX) {
    TLine l;
    l.AlongX = alongX;
    l.Cross = alongX ? y_ : x_;
    lines_.push_back(l);
  }
  // The next line starts past the current one.
  void NewLine(bool alongX, int extra) {
    const TLine& l = lines_.back();
    if (l.AlongX) {
      x_ = m_.left;
      y_ = l.Cross + l.Thickness + extra;
    } else {
      y_ = m_.top;
      x_ = l.Cross + l.Thickness + extra;
    }
    StartLine(alongX);
  }

  // Whether separator i breaks the line: after a wrap without one (unless
  // it says no line break), or when it and the group after it do not fit.
  bool SeparatorBreaks(int i, int pos, int len) {
    if (prevWrapNoSep_ && !(Vw(i).ItemStyle & tbisNoLineBreak)) return true;
    int group = 0;
    for (int j = i + 1; j < n_; ++j) {
      if (!S(j)) continue;
      if (Vw(j).Separator) break;
      group += RunsAlongX(j) ? W(j) : H(j);
    }
    return pos + len + group > wrap_;
  }

  // The separator lies across the break; the next line follows it.
  void BreakAtSeparator(int i, bool alongX) {
    const TLine& l = lines_.back();
    const int c = l.Cross + l.Thickness;
    lineSep_[static_cast<size_t>(i)] = 1;
    rowBreak_[static_cast<size_t>(i)] = l.AlongX;
    B(i) = l.AlongX ? MakeRect(m_.left, c, m_.left, c + kTBLineSepThickness)
                    : MakeRect(c, m_.top, c + kTBLineSepThickness, m_.top);
    if (l.AlongX)
      maxBottom_ = std::max(maxBottom_, c + kTBLineSepThickness);
    else
      maxRight_ = std::max(maxRight_, c + kTBLineSepThickness);
    NewLine(alongX, kTBLineSepThickness);
    ++wrapped_;
    prevWrapNoSep_ = false;
  }

  // Each shown viewer goes on the current line, or starts a new one.
  void PlaceViewers() {
    x_ = m_.left;
    y_ = m_.top;
    maxRight_ = m_.left;
    maxBottom_ = m_.top;
    for (int i = 0; i < n_; ++i) {
      if (!S(i)) continue;
      const bool alongX = RunsAlongX(i);
      if (lines_.empty()) {
        StartLine(alongX);
      } else if (p_.IsPopup && alongX != lines_.back().AlongX && !lines_.back().Items.empty()) {
        // Menu items after toolbar items (and back) start below everything.
        x_ = m_.left;
        y_ = maxBottom_;
        StartLine(alongX);
      } else if (lines_.back().Items.empty()) {
        lines_.back().AlongX = alongX;
        lines_.back().Cross = alongX ? y_ : x_;
      }
      const int len = alongX ? W(i) : H(i);
      const int pos = alongX ? x_ : y_;
      if (wrap_ > 0 && !lines_.back().Items.empty()) {
        if (Vw(i).Separator) {
          if (SeparatorBreaks(i, pos, len)) {
            BreakAtSeparator(i, alongX);
            continue;
          }
        } else if (pos + len > wrap_) {
          NewLine(alongX, 0);
          ++wrapped_;
          prevWrapNoSep_ = true;
        }
      }
      TLine& l = lines_.back();
      B(i) = MakeRect(x_, y_, x_ + W(i), y_ + H(i));
      l.Items.push_back(i);
      if (alongX) {
        x_ += W(i);
        l.Thickness = std::max(l.Thickness, H(i));
      } else {
        y_ += H(i);
        l.Thickness = std::max(l.Thickness, W(i));
      }
      maxRight_ = std::max(maxRight_, static_cast<int>(B(i).right));
      maxBottom_ = std::max(maxBottom_, static_cast<int>(B(i).bottom));
    }
  }

  // Thickness across each line, right alignment, popup widths.
  void FinishLines() {
    const TPoint start = p_.StartSize;
    totalW_ = std::max<int>(start.x, maxRight_);
    totalH_ = std::max<int>(start.y, maxBottom_);
    unstretched_ = vertical_ ? totalH_ : totalW_;
    if (wrap_ > 0 && !p_.ChevronPopup) {
      if (vertical_)
        totalH_ = std::max(totalH_, wrap_);
      else
        totalW_ = std::max(totalW_, wrap_);
    }
    const int contentAlong = vertical_ ? totalH_ : totalW_;
    int realLines = 0;
    for (const TLine& l : lines_)
      if (!l.Items.empty()) ++realLines;
    for (TLine& l : lines_) {
      if (l.Items.empty()) continue;
      int t = l.Thickness;
      if (p_.IsToolbar && realLines == 1 && p_.Orientation != tbvoFloating) {
        const int viewThick = l.AlongX ? start.y - m_.top - m_.bottom : start.x - m_.left - m_.right;
        t = std::max(t, viewThick);
        if (l.AlongX)
          totalH_ = std::max(totalH_, l.Cross + t);
        else
          totalW_ = std::max(totalW_, l.Cross + t);
      }
      PlaceAcrossLine(l, t);
      AlignRight(l, wrap_ > 0 ? std::min(wrap_, contentAlong) : contentAlong);
    }
    // Menu items in popups take the whole width.
    if (p_.IsPopup)
      for (int i = 0; i < n_; ++i)
        if (S(i) && !RunsAlongX(i)) {
          B(i).left = m_.left;
          B(i).right = totalW_;
        }
  }

  // Separators and stretching items take the line's thickness T, the
  // others are centred across it.
  void PlaceAcrossLine(const TLine& l, int t) {
    for (int i : l.Items) {
      TRect& b = B(i);
      const bool full = Vw(i).Separator || (Vw(i).ItemStyle & tbisStretch);
      if (l.AlongX) {
        const int top = full ? l.Cross : l.Cross + (t - H(i)) / 2;
        b.top = top;
        b.bottom = top + (full ? t : H(i));
      } else {
        const int left = full ? l.Cross : l.Cross + (t - W(i)) / 2;
        b.left = left;
        b.right = left + (full ? t : W(i));
      }
    }
  }

  // Items from the first right-aligned one on move so that the last one
  // ends at Target.
  void AlignRight(const TLine& l, int target) {
    auto first = std::find_if(l.Items.begin(), l.Items.end(),
                              [&](int i) { return (Vw(i).ItemStyle & tbisRightAlign) != 0; });
    if (first == l.Items.end()) return;
    const TRect& last = B(l.Items.back());
    const int shift = target - (l.AlongX ? last.right : last.bottom);
    if (shift > 0)
      for (auto it = first; it != l.Items.end(); ++it) B(*it) = l.AlongX ? OffsetRectBy(B(*it), shift, 0) : OffsetRectBy(B(*it), 0, shift);
  }

  // Right and bottom margins; vertical views run their columns right to left.
  void AddMarginsAndMirror() {
    totalW_ += m_.right;
    totalH_ += m_.bottom;
    if (!vertical_) return;
    for (int i = 0; i < n_; ++i)
      if (S(i) || lineSep_[static_cast<size_t>(i)]) B(i) = MakeRect(totalW_ - B(i).right, B(i).top, totalW_ - B(i).left, B(i).bottom);
  }

  // Tall popups scroll between arrow bands; what reaches into a band hides.
  void LimitPopupHeight() {
    r_.ContentHeight = totalH_;
    r_.ShowUpArrow = r_.ShowDownArrow = false;
    r_.ScrollOffset = 0;
    if (p_.MaxHeight <= 0 || p_.MaxHeight >= totalH_) return;
    const int off = std::clamp(p_.ScrollOffset, 0, totalH_ - p_.MaxHeight);
    r_.ScrollOffset = off;
    r_.ShowUpArrow = off > 0;
    r_.ShowDownArrow = off < totalH_ - p_.MaxHeight;
    const int top = r_.ShowUpArrow ? kTBScrollArrowBand : 0;
    const int bottom = p_.MaxHeight - (r_.ShowDownArrow ? kTBScrollArrowBand : 0);
    for (int i = 0; i < n_; ++i) {
      if (!S(i)) continue;
      TRect& b = B(i);
      b = OffsetRectBy(b, 0, -off);
      if (b.top < top || b.bottom > bottom) {
        show_[static_cast<size_t>(i)] = 0;
        clipped_[static_cast<size_t>(i)] = 1;
      }
    }
    totalH_ = p_.MaxHeight;
  }

  // Separators across line breaks span the view.
  void SpanLineSeparators() {
    for (int i = 0; i < n_; ++i) {
      if (!lineSep_[static_cast<size_t>(i)]) continue;
      if (rowBreak_[static_cast<size_t>(i)]) {
        B(i).left = 0;
        B(i).right = totalW_;
      } else {
        B(i).top = 0;
        B(i).bottom = totalH_;
      }
    }
  }

  // The chevron goes after the content, at its offset at the earliest.
  void PlaceChevron() {
    if (chevron_ < 0 || !r_.ChevronUsed) return;
    int end = 0;
    for (int i = 0; i < n_; ++i)
      if (S(i)) end = std::max(end, static_cast<int>(vertical_ ? B(i).bottom : B(i).right));
    const int at = std::max(p_.ChevronOffset - p_.ChevronSize, end);
    B(chevron_) = vertical_ ? MakeRect(0, at, totalW_, at + p_.ChevronSize) : MakeRect(at, 0, at + p_.ChevronSize, totalH_);
    show_[static_cast<size_t>(chevron_)] = 1;
  }

  // Writes the new state to the viewers and the sizes to the result.
  bool StoreResults() {
    bool changed = false;
    for (int i = 0; i < n_; ++i) {
      TTBLayoutViewer& vi = Vw(i);
      const size_t k = static_cast<size_t>(i);
      // Clipped viewers keep their place: scrolling measures from it.
      if (!show_[k] && !lineSep_[k] && !clipped_[k]) bounds_[k] = MakeRect(0, 0, 0, 0);
      if (!RectsEqual(vi.BoundsRect, bounds_[k]) || vi.Show != (show_[k] != 0) || vi.LineSep != (lineSep_[k] != 0))
        changed = true;
      vi.BoundsRect = bounds_[k];
      vi.Show = show_[k] != 0;
      vi.OffEdge = offEdge_[k] != 0;
      vi.Clipped = clipped_[k] != 0;
      vi.LineSep = lineSep_[k] != 0;
    }
    r_.BaseSize = vertical_ ? MakePoint(baseAcross_, baseAlong_) : MakePoint(baseAlong_, baseAcross_);
    int contentW = vertical_ ? totalW_ : unstretched_ + m_.right;
    int contentH = vertical_ ? unstretched_ + m_.bottom : totalH_;
    if (r_.BaseSize.x == 0 || r_.BaseSize.y == 0) {
      r_.BaseSize = MakePoint(kTBEmptyViewWidth, kTBEmptyViewHeight);
      totalW_ = std::max(totalW_, kTBEmptyViewWidth);
      totalH_ = std::max(totalH_, kTBEmptyViewHeight);
      contentW = std::max(contentW, kTBEmptyViewWidth);
      contentH = std::max(contentH, kTBEmptyViewHeight);
    }
    r_.TotalSize = MakePoint(totalW_, totalH_);
    r_.ContentSize = MakePoint(contentW, contentH);
    r_.WrappedLines = wrapped_;
    return changed;
  }

  std::vector<TTBLayoutViewer>& v_;
  const TTBLayoutParams& p_;
  TTBLayoutResult& r_;
  const int n_;
  const bool vertical_;
  const TRect m_;
  std::vector<char> show_, offEdge_, lineSep_, clipped_, rowBreak_;
  std::vector<TRect> bounds_;
  std::vector<int> width_, height_;
  int chevron_ = -1;
  int baseAlong_ = 0, baseAcross_ = 0;
  int wrap_ = 0;
  // Placement: the lines so far, the next position, the extent reached.
  std::vector<TLine> lines_;
  int x_ = 0, y_ = 0, maxRight_ = 0, maxBottom_ = 0;
  int wrapped_ = 0;
  bool prevWrapNoSep_ = false;
  // The view's size, and its length before stretching to the wrap length.
  int totalW_ = 0, totalH_ = 0, unstretched_ = 0;
};

}  // namespace

bool CalculatePositions(std::vector<TTBLayoutViewer>& v, const TTBLayoutParams& p, TTBLayoutResult& r) {
  return TLayoutRun(v, p, r).Run();
}

int ScrollStepOffset(const std::vector<TRect>& contentRects, int contentHeight, int maxHeight, int offset,
                     bool down) {
  int maxOffset = std::max(0, contentHeight - maxHeight);
  int next = offset;
  if (down) {
    int edge = offset + maxHeight - kTBScrollArrowBand;  // content y of the bottom band
    for (const TRect& r : contentRects)
      if (r.bottom > edge) {
        next = r.bottom - (maxHeight - kTBScrollArrowBand);
        break;
      }
  } else {
    int edge = offset + kTBScrollArrowBand;  // content y below the top band
    for (auto it = contentRects.rbegin(); it != contentRects.rend(); ++it)
      if (it->top < edge) {
        next = it->top - kTBScrollArrowBand;
        break;
      }
  }
  return std::clamp(next, 0, maxOffset);
}

int ScrollIntoViewOffset(const TRect& r, int contentHeight, int maxHeight, int offset) {
  int maxOffset = std::max(0, contentHeight - maxHeight);
  int next = offset;
  if (r.bottom - offset > maxHeight - (offset < maxOffset ? kTBScrollArrowBand : 0))
    next = r.bottom - (maxHeight - kTBScrollArrowBand);
  else if (r.top - offset < (offset > 0 ? kTBScrollArrowBand : 0))
    next = r.top - kTBScrollArrowBand;
  return std::clamp(next, 0, maxOffset);
}
