/*
 * Covers a tree window's native scroll bars with painted child windows and filters the tree's
 * messages through WndProc. CalcScrollBarRects reads the native bars into vert_ and horz_,
 * PlaceBarWindows moves the child windows to those rectangles, and RepaintBars makes them paint
 * through DrawBar; a change of layout needs the three in that order. A thumb drag runs from
 * StartThumbDrag through MoveThumb to EndThumbDrag with the mouse captured by the tree. Other
 * scrolling is left to the default handling, after which the bars are read again.
 */
#include "tree/LazyTreesStyledScrollBarsWin.h"
#include "tree/LazyTrees.UtilsWin.h"

#include <algorithm>

#include "gui/Controls.h"
#include "gui/GdiGuards.h"
#include "gui/WindowClass.h"

#include <windowsx.h>

namespace {

const wchar_t BarWindowClass[] = L"LTStyledScrollBar";

// One for each bar window: allocated in CreateBarWindow, owned by the window from WM_NCCREATE on
// and deleted in WM_NCDESTROY.
struct TBarWindowData {
  TLTStyledScrollBarsHook* Hook;
  bool Vertical;
};

LRESULT CALLBACK BarWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* data = reinterpret_cast<TBarWindowData*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(wnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
      break;
    case WM_ERASEBKGND:
      // Claims the background as erased: DrawBar copies a finished picture over it, and erasing
      // first would flicker.
      return 1;
    case WM_NCHITTEST:
      // The mouse belongs to the tree below.
      return HTTRANSPARENT;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      if (data) data->Hook->DrawBar(dc, data->Vertical);
      EndPaint(wnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      delete data;
      // Cleared so that no later message finds the deleted record.
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

void RegisterBarWindowClass() {
  RegisterWindowClass({.Name = BarWindowClass, .Proc = BarWindowProc, .Cursor = LoadCursorW(nullptr, IDC_ARROW)});
}

void Fill(HDC dc, const RECT& r, COLORREF c) { FillSolidRect(dc, r, c); }

// A filled triangle pointing up, down, left or right in `r`.
void Arrow(HDC dc, const RECT& r, int direction, COLORREF c) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A quarter of the shorter side, but at least 2. A 17 by 17 button at 0, 0 has its centre at 8,
  // 8 and s = 4, so the up arrow has its tip at 8, 4 and its base from 4, 10 to 12, 10.
  const int s = std::max(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
  POINT p[3];
  switch (direction) {
    case 0: p[0] = {cx, cy - s}; p[1] = {cx - s, cy + s / 2}; p[2] = {cx + s, cy + s / 2}; break;
    case 1: p[0] = {cx, cy + s}; p[1] = {cx - s, cy - s / 2}; p[2] = {cx + s, cy - s / 2}; break;
    case 2: p[0] = {cx - s, cy}; p[1] = {cx + s / 2, cy - s}; p[2] = {cx + s / 2, cy + s}; break;
    default: p[0] = {cx + s, cy}; p[1] = {cx - s / 2, cy - s}; p[2] = {cx - s / 2, cy + s}; break;
  }
  const TOwnedBrush b = SolidBrush(c);
  const TOwnedPen pen = SolidPen(1, c);
  // Declared after the brush and the pen, so these go first on return and the two GDI objects are
  // no longer selected when they are deleted.
  TSelectedObject selectedBrush(dc, b), selectedPen(dc, pen);
  Polygon(dc, p, 3);
}

// The look of a state within its group: 0 normal, 1 hot, 2 pressed, 3 disabled.
int LookOf(TThemedScrollBar state) {
  // Depends on the order of TThemedScrollBar: button states come first in groups of four, then
  // thumb states in groups of three. Button state 6 gives 6 % 4 = 2, pressed; the state after
  // tsThumbBtnVertNormal gives 1, hot.
  const int s = static_cast<int>(state);
  if (s < static_cast<int>(tsThumbBtnVertNormal)) return s % 4;
  if (s < static_cast<int>(tsUpperTrackVertNormal)) return (s - static_cast<int>(tsThumbBtnVertNormal)) % 3;
  return 0;
}

}  // namespace

TLTStyledScrollBarsHook::TLTStyledScrollBarsHook(TLTStyledScrollBarsHost& host) : host_(host) {
  RegisterBarWindowClass();
  vertWindow_ = CreateBarWindow(true);
  horzWindow_ = CreateBarWindow(false);
  // The bar windows start hidden and without size; they need the rectangles read here before they
  // can be placed.
  CalcScrollBarRects();
  PlaceBarWindows();
}

TLTStyledScrollBarsHook::~TLTStyledScrollBarsHook() {
  // The capture is given back only if the tree still holds it, so one that another window has
  // taken stays untouched.
  if (drag_.Active && GetCapture() == host_.BarsWindow()) ReleaseCapture();
  // The parent may have taken the bar windows with it already.
  for (HWND bw : {vertWindow_, horzWindow_})
    if (bw && IsWindow(bw)) DestroyWindow(bw);
}

HWND TLTStyledScrollBarsHook::CreateBarWindow(bool vertical) {
  HWND treeWnd = host_.BarsWindow();
  HWND parent = GetParent(treeWnd);
  // Without a parent there is no bar window; placing, repainting and the destructor each skip a
  // null handle.
  if (!parent) return nullptr;
  HWND w = CreateWindowExW(WS_EX_NOPARENTNOTIFY, BarWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr),
                           new TBarWindowData{this, vertical});
  return w;
}

void TLTStyledScrollBarsHook::Default(TMessage& m) { host_.BarsDefaultHandler(m); }

TTreePoint TLTStyledScrollBarsHook::ClientPoint(LPARAM screen) const {
  // The signed macros matter: screen coordinates are negative on a monitor left of or above the
  // primary one.
  POINT p{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
  ScreenToClient(host_.BarsWindow(), &p);
  return {p.x, p.y};
}

void TLTStyledScrollBarsHook::CalcScrollBarRects() {
  HWND w = host_.BarsWindow();
  const int arrowV = GetSystemMetrics(SM_CYVTHUMB), arrowH = GetSystemMetrics(SM_CXHTHUMB);
  for (bool vertical : {true, false}) {
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof(sbi);
    TStyledScrollBar& bar = vertical ? vert_ : horz_;
    // A bar that cannot be queried counts as hidden and disabled, so it is neither drawn nor hit.
    if (!GetScrollBarInfo(w, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &sbi)) {
      bar.Calc({}, {}, 0, false, false);
      continue;
    }
    const bool visible = !(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    const bool enabled = !(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    RECT r = sbi.rcScrollBar;
    // From screen to the tree's client coordinates. The native bars lie outside the client area,
    // so the result may be negative or beyond the client size.
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    // Read before Calc overwrites Enabled; the comparison below needs the old value.
    const bool wasEnabled = bar.Enabled;
    bar.Calc(FromRect(r), {}, vertical ? arrowV : arrowH, visible, enabled);
    // A bar that turns disabled shows the disabled looks; one enabled again
    // loses them.
    if (!enabled || !wasEnabled) bar.HotTrack(sbpNone);
  }
}

TTreeRect TLTStyledScrollBarsHook::ThumbRect(bool vertical) const {
  const TStyledScrollBar& bar = vertical ? vert_ : horz_;
  // The empty rectangle also keeps PartAt from reporting a thumb on such a bar.
  if (!bar.Visible || !bar.Enabled) return {};
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof(sbi);
  if (!GetScrollBarInfo(host_.BarsWindow(), vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &sbi)) return {};
  // The system gives the thumb's ends as distances from the start of the bar, for both
  // orientations. With the bar's Top at -20, ends of 30 and 60 become 10 and 40.
  TTreeRect r = bar.Rect;
  if (vertical) {
    r.Top = bar.Rect.Top + sbi.xyThumbTop;
    r.Bottom = bar.Rect.Top + sbi.xyThumbBottom;
  } else {
    r.Left = bar.Rect.Left + sbi.xyThumbTop;
    r.Right = bar.Rect.Left + sbi.xyThumbBottom;
  }
  return r;
}

void TLTStyledScrollBarsHook::PlaceBarWindows() {
  HWND w = host_.BarsWindow();
  HWND parent = GetParent(w);
  for (bool vertical : {true, false}) {
    const TStyledScrollBar& bar = vertical ? vert_ : horz_;
    HWND bw = BarWindow(vertical);
    if (!bw) continue;
    // The tree also counts as not visible while one of its ancestors is hidden; the WM_PAINT case
    // in WndProc places the bars once it shows.
    if (!bar.Visible || !IsWindowVisible(w)) {
      ShowWindow(bw, SW_HIDE);
      continue;
    }
    // Exactly over the native bar, whatever the border and the header.
    RECT r = ToRect(bar.Rect);
    // The bar windows are siblings of the tree, so they are positioned in the parent's
    // coordinates.
    MapWindowPoints(w, parent, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(bw, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void TLTStyledScrollBarsHook::RepaintBars() {
  // RDW_UPDATENOW paints before the call returns instead of waiting for the message queue, so the
  // looks keep up with the mouse.
  for (HWND bw : {vertWindow_, horzWindow_})
    if (bw && IsWindowVisible(bw)) RedrawWindow(bw, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TLTStyledScrollBarsHook::DrawBar(HDC dc, bool vertical) {
  const TStyledScrollBar& bar = vertical ? vert_ : horz_;
  if (!bar.Visible) return;
  const int width = static_cast<int>(bar.Rect.Right - bar.Rect.Left);
  const int height = static_cast<int>(bar.Rect.Bottom - bar.Rect.Top);
  if (width <= 0 || height <= 0) return;
  // Painted off screen, then copied at once: no flicker.
  const TMemoryDC mem(dc);
  // Made compatible with the window's DC, as a new memory DC holds a monochrome bitmap and would
  // yield another one.
  const TOwnedBitmap bmp(CreateCompatibleBitmap(dc, width, height));
  const TSelectedObject selected(mem, bmp);
  // Shifts the bar's corner to 0, 0 of the bitmap: a bar whose Left is 300 is drawn with ox =
  // -300.
  const int64_t ox = -bar.Rect.Left, oy = -bar.Rect.Top;
  // The custom style has the first say; the flat drawing below runs only when it does not draw the
  // bar.
  if (DrawStyledBar(mem, bar, vertical, ox, oy)) {
    BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
    return;
  }
  const TLTStyledBarColors colors = host_.BarsColors();
  const COLORREF track = ColorToRGB(colors.Track), face = ColorToRGB(colors.Face);
  const COLORREF normal = ColorToRGB(colors.Normal), hot = ColorToRGB(colors.Hot),
                 pressed = ColorToRGB(colors.Pressed), disabled = ColorToRGB(colors.Disabled);
  // Indexed by the result of LookOf, so the order must stay normal, hot, pressed, disabled.
  const COLORREF looks[4] = {normal, hot, pressed, disabled};
  Fill(mem, ToRect(bar.Rect, ox, oy), track);
  // Buttons: a face with an arrow; the pressed one filled.
  auto button = [&](const TTreeRect& r, TThemedScrollBar state, int direction) {
    RECT rc = ToRect(r, ox, oy);
    // A disabled bar shows disabled arrows whatever state its buttons still hold.
    const int look = bar.Enabled ? LookOf(state) : 3;
    Fill(mem, rc, look == 2 ? pressed : face);
    Arrow(mem, rc, direction, look == 2 ? face : looks[look]);
  };
  button(bar.UpButtonRect, bar.UpButtonState, vertical ? 0 : 2);
  button(bar.DownButtonRect, bar.DownButtonState, vertical ? 1 : 3);
  if (bar.Enabled) {
    TTreeRect t = ThumbRect(vertical);
    RECT rc = ToRect(t, ox, oy);
    // A slimmer thumb than the bar, as flat looks have it.
    if (vertical) InflateRect(&rc, -3, -1);
    else InflateRect(&rc, -1, -3);
    // Shrinking turns a vertical thumb of 17 by 40 into 11 by 38. A very small or empty one ends
    // up inverted, which counts as empty and is not drawn.
    if (!IsRectEmpty(&rc)) Fill(mem, rc, looks[LookOf(bar.SliderState)]);
  }
  BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
}

bool TLTStyledScrollBarsHook::PointInHeader(POINT client) const {
  const RECT header = ToRect(host_.BarsHeaderRect());
  return PtInRect(&header, client) != FALSE;
}

void TLTStyledScrollBarsHook::MouseLeave() {
  // Leave tracking ends once the system has reported the leave; the next WM_NCMOUSEMOVE must
  // request it again.
  trackingLeave_ = false;
  bool changed = vert_.HotTrack(sbpNone);
  // Uses |= rather than ||, so the second bar is reset even when the first has already changed.
  changed |= horz_.HotTrack(sbpNone);
  if (changed) RepaintBars();
}

void TLTStyledScrollBarsHook::ReleaseButtons() {
  // Pressed buttons return to normal; a dragged thumb stays pressed.
  bool changed = false;
  for (bool vertical : {true, false}) {
    TStyledScrollBar& bar = vertical ? vert_ : horz_;
    const TStyledPartLook thumb = drag_.Active && dragVertical_ == vertical ? splPressed : splNormal;
    changed |= bar.Enabled ? bar.SetLooks(splNormal, splNormal, thumb) : bar.HotTrack(sbpNone);
  }
  if (changed) RepaintBars();
}

bool TLTStyledScrollBarsHook::StartThumbDrag(TTreePoint p) {
  for (bool vertical : {true, false}) {
    TStyledScrollBar& bar = vertical ? vert_ : horz_;
    // PartAt names the thumb only on a visible, enabled bar, so no drag starts on any other.
    if (bar.PartAt(p, ThumbRect(vertical)) != sbpThumb) continue;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(host_.BarsWindow(), vertical ? SB_VERT : SB_HORZ, &si);
    drag_.Start(si.nPos, static_cast<int>(vertical ? p.Y : p.X));
    dragVertical_ = vertical;
    bar.SetLooks(splNormal, splNormal, splPressed);
    // With the capture, moves arrive as WM_MOUSEMOVE even when the cursor leaves the tree, and
    // that is the message the drag follows.
    SetCapture(host_.BarsWindow());
    RepaintBars();
    return true;
  }
  return false;
}

void TLTStyledScrollBarsHook::MoveThumb(TTreePoint p) {
  const TStyledScrollBar& bar = dragVertical_ ? vert_ : horz_;
  HWND w = host_.BarsWindow();
  const int bar_ = dragVertical_ ? SB_VERT : SB_HORZ;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  // Range and page are read again on each move, so a drag follows a tree whose content grows or
  // shrinks meanwhile.
  GetScrollInfo(w, bar_, &si);
  const int track = static_cast<int>(dragVertical_ ? bar.SliderTrackRect.Bottom - bar.SliderTrackRect.Top
                                                   : bar.SliderTrackRect.Right - bar.SliderTrackRect.Left);
  const int pos = drag_.MoveTo(static_cast<int>(dragVertical_ ? p.Y : p.X), si.nMin, si.nMax, si.nPage, track,
                               dragVertical_);
  SCROLLINFO set{};
  set.cbSize = sizeof(set);
  set.fMask = SIF_POS;
  set.nPos = pos;
  // Moves the native thumb first, since ThumbRect reads the thumb back from the native bar for the
  // repaint below.
  SetScrollInfo(w, bar_, &set, TRUE);
  // Posted, so the tree scrolls after this mouse message is done. The position travels in the high
  // word of wParam, which holds only 16 bits.
  PostMessageW(w, dragVertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
  RepaintBars();
}

void TLTStyledScrollBarsHook::EndThumbDrag() {
  if (!drag_.Active) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case must not find
  // the drag still active and end it again.
  drag_.Active = false;
  HWND w = host_.BarsWindow();
  PostMessageW(w, dragVertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  (dragVertical_ ? vert_ : horz_).SetLooks(splNormal, splNormal, splNormal);
  if (GetCapture() == w) ReleaseCapture();
  RepaintBars();
}

bool TLTStyledScrollBarsHook::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      // The tree became visible after its bars were placed (its parent showed).
      if ((vert_.Visible && !IsWindowVisible(vertWindow_)) || (horz_.Visible && !IsWindowVisible(horzWindow_))) {
        CalcScrollBarRects();
        PlaceBarWindows();
      }
      return false;
    case WM_NCMOUSEMOVE: {
      const TTreePoint p = ClientPoint(m.LParam);
      if (PointInHeader({static_cast<LONG>(p.X), static_cast<LONG>(p.Y)})) return false;
      bool changed = vert_.HotTrack(vert_.PartAt(p, ThumbRect(true)));
      changed |= horz_.HotTrack(horz_.PartAt(p, ThumbRect(false)));
      // Requested once per stay over the bars; if the request fails, the flag stays false and the
      // next move tries again. The bars are non-client area, hence TME_NONCLIENT.
      if (!trackingLeave_) trackingLeave_ = TrackMouseLeave(host_.BarsWindow(), TME_LEAVE | TME_NONCLIENT);
      if (changed) RepaintBars();
      return false;
    }
    case WM_NCMOUSELEAVE:
      MouseLeave();
      return false;
    case WM_NCLBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must act like any other
    // press.
    case WM_NCLBUTTONDBLCLK: {
      const TTreePoint p = ClientPoint(m.LParam);
      if (PointInHeader({static_cast<LONG>(p.X), static_cast<LONG>(p.Y)})) return false;
      leftDown_ = true;
      // A press on the thumb stops here, so the native bar does not start a drag of its own.
      if (StartThumbDrag(p)) {
        m.Result = 0;
        return true;
      }
      // A button press shows pressed; the native bar does the scrolling. A
      // disabled bar has nothing to do: the press ends here.
      bool onDisabledBar = false;
      for (bool vertical : {true, false}) {
        TStyledScrollBar& bar = vertical ? vert_ : horz_;
        const TStyledBarPart part = bar.PartAt(p, ThumbRect(vertical));
        if (part == sbpNone) continue;
        if (!bar.Enabled) {
          bar.HotTrack(part);  // the disabled looks
          onDisabledBar = true;
        } else if (part == sbpUpButton) {
          bar.SetLooks(splPressed, splNormal, splNormal);
        } else if (part == sbpDownButton) {
          bar.SetLooks(splNormal, splPressed, splNormal);
        }
      }
      // Painted now, because the native bar may hold the thread in its own tracking loop until the
      // button is released.
      RepaintBars();
      if (onDisabledBar) {
        leftDown_ = false;
        m.Result = 0;
      }
      return onDisabledBar;
    }
    case WM_MOUSEMOVE: {
      if (drag_.Active) {
        // WM_MOUSEMOVE carries client coordinates but ClientPoint expects screen ones, so the
        // point is converted first.
        MoveThumb(ClientPoint([&] {
          POINT s{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
          ClientToScreen(host_.BarsWindow(), &s);
          return MAKELPARAM(s.x, s.y);
        }()));
        m.Result = 0;
        return true;
      }
      // The button went down outside the client area and the mouse now moves inside it without a
      // drag: hot and pressed looks are dropped.
      if (leftDown_) {
        vert_.HotTrack(sbpNone);
        horz_.HotTrack(sbpNone);
        RepaintBars();
      }
      return false;
    }
    case WM_LBUTTONUP: {
      leftDown_ = false;
      // Noted before EndThumbDrag clears it; the result decides whether the tree still sees this
      // message.
      const bool dragging = drag_.Active;
      POINT c{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      // A release over the header belongs to the tree, but a drag has to end wherever the button
      // comes up.
      if (PointInHeader(c) && !dragging) return false;
      // Goes before ReleaseButtons, which would otherwise keep the thumb pressed.
      EndThumbDrag();
      ReleaseButtons();
      if (dragging) m.Result = 0;
      return dragging;
    }
    case WM_NCLBUTTONUP: {
      leftDown_ = false;
      if (drag_.Active) EndThumbDrag();
      else {
        const TTreePoint p = ClientPoint(m.LParam);
        vert_.HotTrack(vert_.PartAt(p, ThumbRect(true)));
        horz_.HotTrack(horz_.PartAt(p, ThumbRect(false)));
      }
      // The default handling has run here, so the case returns true to keep the tree from handling
      // the message twice.
      Default(m);
      RepaintBars();
      return true;
    }
    case WM_CAPTURECHANGED:
      // LParam names the window that gains the capture; when it is not the tree, the drag cannot
      // go on.
      if (drag_.Active && reinterpret_cast<HWND>(m.LParam) != host_.BarsWindow()) EndThumbDrag();
      ReleaseButtons();
      return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_MOUSEWHEEL:
      // The tree scrolls first, so the rectangles and enabled states read next are the new ones.
      Default(m);
      CalcScrollBarRects();
      RepaintBars();
      return true;
    case WM_SIZE:
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
      Default(m);
      CalcScrollBarRects();
      // Unlike the scrolling cases above, these can move, show or hide the bars, so the windows
      // are placed again too.
      PlaceBarWindows();
      RepaintBars();
      return true;
    case CM_UPDATESTYLEDSCROLLBARS:
      CalcScrollBarRects();
      PlaceBarWindows();
      RepaintBars();
      m.Result = 0;
      return true;
  }
  return false;
}

bool TLTStyledScrollBarsHook::DrawStyledBar(HDC mem, const TStyledScrollBar& bar, bool vertical, int64_t ox,
                                            int64_t oy) {
  if (!IsCustomStyleActive() || !host_.BarsInStyle()) return false;
  TCustomStyleServices* style = StyleServices();
  auto draw = [&](TThemedScrollBar element, const TTreeRect& r) {
    const RECT rc = ToRect(r, ox, oy);
    // Empty parts are skipped, such as a thumb that ThumbRect could not find.
    if (!IsRectEmpty(&rc)) style->DrawElement(mem, GetElementDetails(element), rc);
  };
  const TThemedScrollBar track = vertical ? tsUpperTrackVertNormal : tsUpperTrackHorzNormal;
  // The track goes under the whole bar first, so whatever the buttons and thumb leave uncovered
  // still shows it.
  draw(track, bar.Rect);
  draw(track, bar.SliderTrackRect);
  if (bar.Enabled) draw(bar.SliderState, ThumbRect(vertical));
  // A disabled bar shows its disabled arrows.
  const TThemedScrollBar upDisabled = vertical ? tsArrowBtnUpDisabled : tsArrowBtnLeftDisabled,
                         downDisabled = vertical ? tsArrowBtnDownDisabled : tsArrowBtnRightDisabled;
  draw(bar.Enabled ? bar.UpButtonState : upDisabled, bar.UpButtonRect);
  draw(bar.Enabled ? bar.DownButtonState : downDisabled, bar.DownButtonRect);
  return true;
}
