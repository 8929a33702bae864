/*
 * Works out toolbar geometry and accelerator decisions from plain values. For sizing, GetWrapSizes
 * probes a layout callback for distinct wrap layouts, BeginToolbarSizing adds the frame and sorts
 * them into a TTBSizeData, and TrackToolbarSizing picks one for a cursor position. It writes
 * ResultIsStart and CursorInside back for its next call, so a pick can depend on the previous one.
 */
#include "toolbar/TBToolbarRules.h"

#include <algorithm>
#include <cstdlib>

#include "toolbar/TBCommon.h"

TTBViewSettings ToolbarViewSettings(const TTBViewSettingsInput& In) {
  TTBViewSettings s;
  s.Orientation = In.Kind == dkVertical ? tbvoVertical : In.Kind == dkFloating ? tbvoFloating : tbvoHorizontal;
  const bool vertical = In.Kind == dkVertical;
  const int ncAlong = vertical ? In.NonClientSize.y : In.NonClientSize.x;
  if (In.Kind == dkNone) {
    if (!In.AutoResize || In.AnchoredLeftAndRight) {
      const int length = std::max<int>(0, In.Width - In.NonClientSize.x);
      if (In.ShrinkMode == tbsmChevron) s.ChevronOffset = length;
      if (In.ShrinkMode == tbsmWrap) s.WrapOffset = length;
    }
    return s;
  }
  // A CurrentSize of 0 (not shrunk) would come out negative, hence the clamp: 150 with a frame of
  // 10 gives 140, 0 gives 0.
  if (In.ShrinkMode == tbsmChevron && In.Kind != dkFloating) s.ChevronOffset = std::max<int>(0, In.CurrentSize - ncAlong);
  if (In.Kind == dkFloating)
    s.WrapOffset = In.FloatingWidth;
  else if (In.ShrinkMode == tbsmWrap)
    s.WrapOffset = std::max<int>(0, In.DockClientLength - ncAlong);
  return s;
}

std::vector<TTBWrapSize> GetWrapSizes(int MinWidth, const TTBLayoutAtWidth& LayoutAt) {
  std::vector<TTBWrapSize> list;
  std::vector<int> lines;
  int wrapped = 0;
  const TPoint unwrapped = LayoutAt(0, wrapped);
  list.push_back({unwrapped, true});
  lines.push_back(wrapped);
  // If asking for 99 gives a layout 80 wide, w jumps to 80 and that width is asked again; a result
  // exactly 80 wide is recorded and the search goes on at 79.
  for (int w = unwrapped.x - 1; w >= MinWidth;) {
    const TPoint r = LayoutAt(w, wrapped);
    if (r.x > w) break;
    if (r.x < w) {
      w = r.x;
      continue;
    }
    // The unwrapped entry is kept even when the line count matches, since its flag later turns
    // into a floating width of 0.
    if (wrapped == lines.back() && !list.back().Unwrapped) {
      list.back().Size = r;
    } else {
      list.push_back({r, false});
      lines.push_back(wrapped);
    }
    --w;
  }
  return list;
}

namespace {

bool VerticalHandle(TTBSizeHandle h) { return h == twshTop || h == twshBottom; }
int Dim(const TPoint& p, bool vertical) { return vertical ? p.y : p.x; }

}  // namespace

TTBSizeData BeginToolbarSizing(TTBSizeHandle Handle, const TRect& FormRect, int FrameOffset,
                               const std::vector<TTBWrapSize>& WrapSizes, const TPoint& FrameSize) {
  TTBSizeData d;
  d.SizeHandle = Handle;
  d.Start = FormRect;
  d.FrameOffset = FrameOffset;
  const bool vertical = VerticalHandle(Handle);
  for (TTBWrapSize s : WrapSizes) {
    s.Size = MakePoint(s.Size.x + FrameSize.x, s.Size.y + FrameSize.y);
    d.Sizes.push_back(s);
  }
  SortList(d.Sizes, [vertical](const TTBWrapSize& a, const TTBWrapSize& b, void*) {
    return Dim(b.Size, vertical) - Dim(a.Size, vertical);
  });
  d.DeadZone = 12;
  const TPoint present = MakePoint(RectWidth(FormRect), RectHeight(FormRect));
  for (size_t i = 0; i < d.Sizes.size(); ++i) {
    // Only a start size equal to a layout narrows the dead zone. A width of 200 beside one of 191
    // gives 9 - 1 = 8; equal neighbours give -1, raised to 0.
    if (d.Sizes[i].Size.x != present.x || d.Sizes[i].Size.y != present.y) continue;
    const int here = Dim(present, vertical);
    if (i > 0) d.DeadZone = std::min<int>(d.DeadZone, std::abs(Dim(d.Sizes[i - 1].Size, vertical) - here) - 1);
    if (i + 1 < d.Sizes.size())
      d.DeadZone = std::min<int>(d.DeadZone, std::abs(Dim(d.Sizes[i + 1].Size, vertical) - here) - 1);
    d.DeadZone = std::max<int>(d.DeadZone, 0);
    break;
  }
  return d;
}

void TrackToolbarSizing(TTBSizeData& D, TRect& NewRect, const TPoint& Cursor) {
  if (D.Sizes.empty()) return;
  const bool vertical = VerticalHandle(D.SizeHandle);
  const TRect& s = D.Start;
  int c;
  // c is the size the cursor asks for, measured from the edge opposite the handle, which stays
  // put.
  switch (D.SizeHandle) {
    case twshLeft: c = s.right - Cursor.x; break;
    case twshTop: c = s.bottom - Cursor.y; break;
    case twshBottom: c = Cursor.y - s.top; break;
    default: c = Cursor.x - s.left; break;
  }
  const int startSize = vertical ? RectHeight(s) : RectWidth(s);
  const bool inside = c <= startSize;
  // Snaps to the start size while the last result was the start, or when the cursor has just
  // crossed the start edge. With a start of 200 and a dead zone of 8, 205 counts as 200.
  if ((D.ResultIsStart || inside != D.CursorInside) && std::abs(c - startSize) <= D.DeadZone) c = startSize;
  D.CursorInside = inside;
  const int n = static_cast<int>(D.Sizes.size());
  int win;
  // Growing takes the smallest layout still larger than c, or else the largest; shrinking takes
  // the largest that fits c, or else the smallest. From 300, 250 and 200, growing to 220 picks
  // 250, and shrinking from 250 to 210 picks 200.
  if (c > startSize) {
    win = 0;
    for (int i = 0; i < n; ++i) {
      if (i == 0 || Dim(D.Sizes[static_cast<size_t>(i)].Size, vertical) > c)
        win = i;
      else
        break;
    }
  } else {
    win = n - 1;
    for (int i = n - 1; i >= 0; --i) {
      if (i == n - 1 || Dim(D.Sizes[static_cast<size_t>(i)].Size, vertical) <= c)
        win = i;
      else
        break;
    }
  }
  const TTBWrapSize& l = D.Sizes[static_cast<size_t>(win)];
  TRect r = s;
  switch (D.SizeHandle) {
    case twshLeft:
      r.left = r.right - l.Size.x;
      r.bottom = r.top + l.Size.y;
      break;
    case twshTop:
      r.top = r.bottom - l.Size.y;
      r.right = r.left + l.Size.x;
      break;
    default:
      r.right = r.left + l.Size.x;
      r.bottom = r.top + l.Size.y;
      break;
  }
  NewRect = r;
  D.NewFloatingWidth = l.Unwrapped ? 0 : l.Size.x - 2 * D.FrameOffset;
  D.ResultIsStart = RectsEqual(r, s);
}

TTBKeyboardOpen KeyboardOpenAction(wchar_t Key, bool Found, bool Enabled, bool IsOnlyItemWithAccel, bool MenuBar) {
  if (!Found) return koNothing;
  if (Key == 0) return koEnterLoop;
  if (!Enabled) return koNothing;
  if (IsOnlyItemWithAccel) return koEnterLoopExecute;
  return MenuBar ? koEnterLoop : koNothing;
}

TPoint ToolWindowContentSize(const TTBToolWindowSizeInput& In) {
  if (In.Kind == dkNone || In.Kind == dkFloating) return In.BarSize;
  const bool vertical = In.Kind == dkVertical;
  // FullSize wins over Stretch. The window's own frame comes off the dock length, so 400 with a
  // frame of 8 leaves 392.
  if (In.FullSize)
    return vertical ? MakePoint(In.BarSize.x, In.DockClientSize.y - In.OwnFrame.y)
                    : MakePoint(In.DockClientSize.x - In.OwnFrame.x, In.BarSize.y);
  if (In.Stretch) return vertical ? MakePoint(In.BarSize.x, In.MinClientSize.y) : MakePoint(In.MinClientSize.x, In.BarSize.y);
  return In.BarSize;
}
