#include "toolbar/TBLayout.h"

#include <algorithm>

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

bool CalculatePositions(std::vector<TTBLayoutViewer>& v, const TTBLayoutParams& p, TTBLayoutResult& r) {
  const int n = static_cast<int>(v.size());
  const bool vertical = p.Orientation == tbvoVertical;
  std::vector<char> show(static_cast<size_t>(n), 0), offEdge(static_cast<size_t>(n), 0),
      lineSep(static_cast<size_t>(n), 0), clipped(static_cast<size_t>(n), 0), rowBreak(static_cast<size_t>(n), 0);
  std::vector<TRect> bounds(static_cast<size_t>(n), MakeRect(0, 0, 0, 0));
  std::vector<int> width(static_cast<size_t>(n)), height(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    width[static_cast<size_t>(i)] = v[static_cast<size_t>(i)].Width;
    height[static_cast<size_t>(i)] = v[static_cast<size_t>(i)].Height;
  }
  auto W = [&](int i) -> int& { return width[static_cast<size_t>(i)]; };
  auto H = [&](int i) -> int& { return height[static_cast<size_t>(i)]; };
  auto S = [&](int i) { return show[static_cast<size_t>(i)] != 0; };
  auto Vw = [&](int i) -> TTBLayoutViewer& { return v[static_cast<size_t>(i)]; };

  // 1. Visibility.
  ApplyVisibility(v, offEdge, show);

  // 2. Viewers of the same width.
  int same = 0;
  for (int i = 0; i < n; ++i)
    if (S(i) && Vw(i).UsesSameWidth) same = std::max(same, W(i));
  for (int i = 0; i < n; ++i)
    if (S(i) && Vw(i).UsesSameWidth) W(i) = same;

  // 3. Unwrapped size.
  auto along = [&](int i) { return vertical ? H(i) : W(i); };
  auto across = [&](int i) { return vertical ? W(i) : H(i); };
  auto baseSize = [&] {
    int a = 0, c = 0;
    for (int i = 0; i < n; ++i)
      if (S(i)) {
        a += along(i);
        c = std::max(c, across(i));
      }
    return std::pair{a, c};
  };
  auto [baseAlong, baseAcross] = baseSize();

  // 4. Chevron: the lowest priorities go behind it, one at a time.
  int chevron = -1;
  for (int i = 0; i < n; ++i)
    if (Vw(i).IsChevron) chevron = i;
  r.ChevronUsed = r.ChevronEnabled = false;
  if (chevron >= 0 && p.ChevronOffset > 0 && p.ChevronOffset < baseAlong) {
    const int avail = p.ChevronOffset - p.ChevronSize;
    for (;;) {
      int total = baseSize().first;
      int items = 0;
      for (int i = 0; i < n; ++i)
        if (S(i) && !Vw(i).Separator) ++items;
      if (total <= avail || items < 2) break;
      int victim = -1;
      if (p.UsePriorityList && !p.PriorityOrder.empty()) {
        for (auto it = p.PriorityOrder.rbegin(); it != p.PriorityOrder.rend(); ++it)
          if (*it >= 0 && *it < n && S(*it) && !Vw(*it).Separator) {
            victim = *it;
            break;
          }
      }
      if (victim < 0)
        for (int i = n; i-- > 0;)
          if (S(i) && !Vw(i).Separator) {
            victim = i;
            break;
          }
      if (victim < 0) break;
      offEdge[static_cast<size_t>(victim)] = 1;
      r.ChevronUsed = true;
      if (!Vw(victim).IsControl) r.ChevronEnabled = true;
      ApplyVisibility(v, offEdge, show);
    }
  }
  std::tie(baseAlong, baseAcross) = baseSize();

  // 5. Margins and wrapping.
  const TRect& m = p.Margins;
  const int wrap = p.WrapOffset > 0 ? std::max(1, p.WrapOffset - static_cast<int>(m.right)) : 0;
  const TPoint start = p.StartSize;

  // 6. Placement.
  std::vector<TLine> lines;
  int x = m.left, y = m.top;
  int maxRight = m.left, maxBottom = m.top;
  int wrapped = 0;
  bool prevWrapNoSep = false;
  auto lineStart = [&](bool alongX) {
    TLine l;
    l.AlongX = alongX;
    l.Cross = alongX ? y : x;
    lines.push_back(l);
  };
  // The next line starts past the current one.
  auto newLine = [&](bool alongX, int extra) {
    TLine& l = lines.back();
    if (l.AlongX) {
      x = m.left;
      y = l.Cross + l.Thickness + extra;
    } else {
      y = m.top;
      x = l.Cross + l.Thickness + extra;
    }
    lineStart(alongX);
  };
  for (int i = 0; i < n; ++i) {
    if (!S(i)) continue;
    TTBLayoutViewer& vi = Vw(i);
    const bool alongX = vi.ToolbarSize && !vertical;
    if (lines.empty()) {
      lineStart(alongX);
    } else if (p.IsPopup && alongX != lines.back().AlongX && !lines.back().Items.empty()) {
      // Menu items after toolbar items (and back) start below everything.
      x = m.left;
      y = maxBottom;
      lineStart(alongX);
    } else if (lines.back().Items.empty()) {
      lines.back().AlongX = alongX;
      lines.back().Cross = alongX ? y : x;
    }
    const int len = alongX ? W(i) : H(i);
    const int pos = alongX ? x : y;
    if (wrap > 0 && !lines.back().Items.empty()) {
      if (vi.Separator) {
        bool brk = prevWrapNoSep && !(vi.ItemStyle & tbisNoLineBreak);
        if (!brk) {
          int group = 0;
          for (int j = i + 1; j < n; ++j) {
            if (!S(j)) continue;
            if (Vw(j).Separator) break;
            group += (Vw(j).ToolbarSize && !vertical) ? W(j) : H(j);
          }
          brk = pos + len + group > wrap;
        }
        if (brk) {
          // The separator lies across the break; the next line follows it.
          TLine& l = lines.back();
          int c = l.Cross + l.Thickness;
          lineSep[static_cast<size_t>(i)] = 1;
          rowBreak[static_cast<size_t>(i)] = l.AlongX;
          bounds[static_cast<size_t>(i)] = l.AlongX ? MakeRect(m.left, c, m.left, c + kTBLineSepThickness)
                                                   : MakeRect(c, m.top, c + kTBLineSepThickness, m.top);
          if (l.AlongX)
            maxBottom = std::max(maxBottom, c + kTBLineSepThickness);
          else
            maxRight = std::max(maxRight, c + kTBLineSepThickness);
          newLine(alongX, kTBLineSepThickness);
          ++wrapped;
          prevWrapNoSep = false;
          continue;
        }
      } else if (pos + len > wrap) {
        newLine(alongX, 0);
        ++wrapped;
        prevWrapNoSep = true;
      }
    }
    TLine& l = lines.back();
    bounds[static_cast<size_t>(i)] = MakeRect(x, y, x + W(i), y + H(i));
    l.Items.push_back(i);
    if (alongX) {
      x += W(i);
      l.Thickness = std::max(l.Thickness, H(i));
    } else {
      y += H(i);
      l.Thickness = std::max(l.Thickness, W(i));
    }
    maxRight = std::max(maxRight, static_cast<int>(bounds[static_cast<size_t>(i)].right));
    maxBottom = std::max(maxBottom, static_cast<int>(bounds[static_cast<size_t>(i)].bottom));
  }

  // 7. Finishing lines: thickness across, right alignment.
  int totalW = std::max<int>(start.x, maxRight), totalH = std::max<int>(start.y, maxBottom);
  const int unstretched = vertical ? totalH : totalW;
  if (wrap > 0 && !p.ChevronPopup) {
    if (vertical)
      totalH = std::max(totalH, wrap);
    else
      totalW = std::max(totalW, wrap);
  }
  const int contentAlong = vertical ? totalH : totalW;
  int realLines = 0;
  for (const TLine& l : lines)
    if (!l.Items.empty()) ++realLines;
  for (TLine& l : lines) {
    if (l.Items.empty()) continue;
    int t = l.Thickness;
    if (p.IsToolbar && realLines == 1 && p.Orientation != tbvoFloating) {
      int viewThick = l.AlongX ? start.y - m.top - m.bottom : start.x - m.left - m.right;
      t = std::max(t, viewThick);
      if (l.AlongX)
        totalH = std::max(totalH, l.Cross + t);
      else
        totalW = std::max(totalW, l.Cross + t);
    }
    for (int i : l.Items) {
      TRect& b = bounds[static_cast<size_t>(i)];
      bool full = Vw(i).Separator || (Vw(i).ItemStyle & tbisStretch);
      if (l.AlongX) {
        int h = full ? t : H(i);
        int top = full ? l.Cross : l.Cross + (t - H(i)) / 2;
        b.top = top;
        b.bottom = top + h;
      } else {
        int w = full ? t : W(i);
        int left = full ? l.Cross : l.Cross + (t - W(i)) / 2;
        b.left = left;
        b.right = left + w;
      }
    }
    // Right-aligned items end where the line may end.
    auto first = std::find_if(l.Items.begin(), l.Items.end(),
                              [&](int i) { return (Vw(i).ItemStyle & tbisRightAlign) != 0; });
    if (first != l.Items.end()) {
      const TRect& last = bounds[static_cast<size_t>(l.Items.back())];
      int end = l.AlongX ? last.right : last.bottom;
      int target = wrap > 0 ? std::min(wrap, contentAlong) : contentAlong;
      int shift = target - end;
      if (shift > 0)
        for (auto it = first; it != l.Items.end(); ++it) {
          TRect& b = bounds[static_cast<size_t>(*it)];
          b = l.AlongX ? OffsetRectBy(b, shift, 0) : OffsetRectBy(b, 0, shift);
        }
    }
  }
  // Menu items in popups take the whole width.
  if (p.IsPopup)
    for (int i = 0; i < n; ++i)
      if (S(i) && !(Vw(i).ToolbarSize && !vertical)) {
        bounds[static_cast<size_t>(i)].left = m.left;
        bounds[static_cast<size_t>(i)].right = totalW;
      }

  // 8. Margins; vertical views run their columns right to left.
  totalW += m.right;
  totalH += m.bottom;
  if (vertical)
    for (int i = 0; i < n; ++i)
      if (S(i) || lineSep[static_cast<size_t>(i)]) {
        TRect& b = bounds[static_cast<size_t>(i)];
        b = MakeRect(totalW - b.right, b.top, totalW - b.left, b.bottom);
      }

  // 9. Tall popups scroll between arrow bands.
  r.ContentHeight = totalH;
  r.ShowUpArrow = r.ShowDownArrow = false;
  r.ScrollOffset = 0;
  if (p.MaxHeight > 0 && p.MaxHeight < totalH) {
    int off = std::clamp(p.ScrollOffset, 0, totalH - p.MaxHeight);
    r.ScrollOffset = off;
    r.ShowUpArrow = off > 0;
    r.ShowDownArrow = off < totalH - p.MaxHeight;
    const int top = r.ShowUpArrow ? kTBScrollArrowBand : 0;
    const int bottom = p.MaxHeight - (r.ShowDownArrow ? kTBScrollArrowBand : 0);
    for (int i = 0; i < n; ++i) {
      if (!S(i)) continue;
      TRect& b = bounds[static_cast<size_t>(i)];
      b = OffsetRectBy(b, 0, -off);
      if (b.top < top || b.bottom > bottom) {
        show[static_cast<size_t>(i)] = 0;
        clipped[static_cast<size_t>(i)] = 1;
      }
    }
    totalH = p.MaxHeight;
  }

  // 11. Separators across line breaks span the view; the chevron goes last.
  for (int i = 0; i < n; ++i) {
    if (!lineSep[static_cast<size_t>(i)]) continue;
    TRect& b = bounds[static_cast<size_t>(i)];
    if (rowBreak[static_cast<size_t>(i)]) {
      b.left = 0;
      b.right = totalW;
    } else {
      b.top = 0;
      b.bottom = totalH;
    }
  }
  if (chevron >= 0 && r.ChevronUsed) {
    int end = 0;
    for (int i = 0; i < n; ++i)
      if (S(i)) end = std::max(end, static_cast<int>(vertical ? bounds[static_cast<size_t>(i)].bottom
                                                               : bounds[static_cast<size_t>(i)].right));
    int at = std::max(p.ChevronOffset - p.ChevronSize, end);
    bounds[static_cast<size_t>(chevron)] = vertical ? MakeRect(0, at, totalW, at + p.ChevronSize)
                                                    : MakeRect(at, 0, at + p.ChevronSize, totalH);
    show[static_cast<size_t>(chevron)] = 1;
  }

  // 12. Results.
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    TTBLayoutViewer& vi = Vw(i);
    const size_t k = static_cast<size_t>(i);
    // Clipped viewers keep their place: scrolling measures from it.
    if (!show[k] && !lineSep[k] && !clipped[k]) bounds[k] = MakeRect(0, 0, 0, 0);
    if (!RectsEqual(vi.BoundsRect, bounds[k]) || vi.Show != (show[k] != 0) || vi.LineSep != (lineSep[k] != 0))
      changed = true;
    vi.BoundsRect = bounds[k];
    vi.Show = show[k] != 0;
    vi.OffEdge = offEdge[k] != 0;
    vi.Clipped = clipped[k] != 0;
    vi.LineSep = lineSep[k] != 0;
  }
  r.BaseSize = vertical ? MakePoint(baseAcross, baseAlong) : MakePoint(baseAlong, baseAcross);
  int contentW = vertical ? totalW : unstretched + m.right, contentH = vertical ? unstretched + m.bottom : totalH;
  if (r.BaseSize.x == 0 || r.BaseSize.y == 0) {
    r.BaseSize = MakePoint(kTBEmptyViewWidth, kTBEmptyViewHeight);
    totalW = std::max(totalW, kTBEmptyViewWidth);
    totalH = std::max(totalH, kTBEmptyViewHeight);
    contentW = std::max(contentW, kTBEmptyViewWidth);
    contentH = std::max(contentH, kTBEmptyViewHeight);
  }
  r.TotalSize = MakePoint(totalW, totalH);
  r.ContentSize = MakePoint(contentW, contentH);
  r.WrappedLines = wrapped;
  return changed;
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
