/*
 * Puts a model of rows on the screen as a Windows control with a scroll bar and an in-place
 * editor. WndProc and the mouse and key methods turn messages into calls such as SetActiveRow,
 * SetTopRow and SetSplitPos, and hooks such as MoveEditor and TopRowChanged carry the effects back
 * to the windows. The editor is a child window that takes the focus on the active row and returns
 * keys through KeyDown. A drag lives in splitDragging_ and selecting_, which MouseUp and
 * CancelDrag end.
 */
#include "inspector/XmPropertyGrid.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "gui/GdiGuards.h"
#include "gui/Forms.h"

TXmPropertyGrid::TXmPropertyGrid(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
  width_ = 200;
  height_ = 150;
  parentColor_ = false;
  color_ = clWindow;
  tabStop_ = true;
  editor_ = new TXmInplaceEdit(this);
  editor_->Grid = this;
  editor_->SetParent(this);
  autoScrollTimer_ = new TTimer(this);
  autoScrollTimer_->SetEnabled(false);
  // In milliseconds, so a running timer scrolls up to 20 times a second. It runs only while a
  // selection drag asks for it.
  autoScrollTimer_->SetInterval(50);
  autoScrollTimer_->OnTimer = [this](TObject*) { HandleExceptionsIn([this] { AutoScrollTimerTick(); }); };
}

// The order matters: events are cut first, then the editor's link and the timer, and only then is
// the window destroyed. With its link cleared, the editor no longer tries to commit when it loses
// the focus.
TXmPropertyGrid::~TXmPropertyGrid() {
  // The model's events may reach an owner that is going too.
  OnGetData = nullptr;
  OnSetData = nullptr;
  OnActiveRowChange = nullptr;
  OnItemClick = nullptr;
  // The windows go now, while the whole object can still hear the focus and
  // command messages their destruction sends.
  editor_->Grid = nullptr;
  // The timer's callback holds this object, so no tick may arrive during the teardown.
  autoScrollTimer_->SetEnabled(false);
  autoScrollTimer_->OnTimer = nullptr;
  DestroyHandle();
  measureDc_.Reset();
  Destroying();
}

void TXmPropertyGrid::SetBorderSingle(bool value) {
  if (value == borderSingle_) return;
  borderSingle_ = value;
  // The border is a window style read in CreateParams, so an existing window must be created anew.
  if (HandleAllocated()) RecreateWnd();
}

void TXmPropertyGrid::SetCtl3D(bool value) {
  if (value == ctl3D_) return;
  ctl3D_ = value;
  if (HandleAllocated()) RecreateWnd();
}

void TXmPropertyGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // WS_CLIPCHILDREN keeps the grid's painting off the editor.
  params.Style |= WS_VSCROLL | WS_TABSTOP | WS_CLIPCHILDREN;
  params.ExStyle |= WS_EX_COMPOSITED;
  // Without CS_DBLCLKS Windows would send two plain presses and no WM_LBUTTONDBLCLK.
  params.WindowClassStyle = CS_DBLCLKS;
  params.WinClassName = L"TXmPropertyGrid";
  // The 3D setting matters only with a border; it chooses between a sunken edge and a plain line.
  if (borderSingle_) {
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

// A new window starts with a fresh scroll bar. Its range is set before the position, because
// Windows limits a position to the current range.
void TXmPropertyGrid::CreateHandleDone() {
  TCustomControl::CreateHandleDone();
  ScrollBarChanged();
  SetTopRow(TopRow());
  LayoutGrid();
}

// ---------------------------------------------------------------------------
// Layout and scrolling

HDC TXmPropertyGrid::MeasuringDC() {
  // A memory context compatible with the screen, made once and kept, so that text can be measured
  // before the control has a window.
  if (!measureDc_) measureDc_.Reset(CreateCompatibleDC(nullptr));
  return measureDc_;
}

namespace {

// The font selected for one measurement only, so that the font object can
// be deleted when it changes.
using TSelectedFont = TSelectedObject;

}  // namespace

int32_t TXmPropertyGrid::MeasureRowHeight() {
  HDC dc = MeasuringDC();
  TSelectedFont font(dc, Font()->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Four pixels are added to the font's line: a height of 16 without external leading gives rows
  // of 20.
  return tm.tmHeight + tm.tmExternalLeading + 4;
}

int32_t TXmPropertyGrid::AnnotationTextWidth(const String& text) {
  if (text.empty()) return 0;
  HDC dc = MeasuringDC();
  TSelectedFont font(dc, Font()->Handle());
  SIZE s{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  return s.cx;
}

// Measures the client area and updates the layout until it settles. A nested call only sets
// layoutAgain_. When the scroll bar appears, for instance, the client gets narrower, Resize calls
// back in here, and the outer loop runs once more with the new width.
void TXmPropertyGrid::LayoutGrid() {
  if (!Parent()) return;
  // Showing or hiding the scroll bar resizes the client while laying out.
  if (inLayout_) {
    layoutAgain_ = true;
    return;
  }
  inLayout_ = true;
  bool changed = false;
  try {
    do {
      layoutAgain_ = false;
      // Collected with |=, so that a last pass without changes does not hide an earlier one that
      // needs a repaint.
      changed |= UpdateLayout(MeasureRowHeight(), ClientWidth(), ClientHeight());
    } while (layoutAgain_);
  } catch (...) {
    // If the flag stayed set, each later call would take itself for a nested one and do no layout.
    inLayout_ = false;
    throw;
  }
  inLayout_ = false;
  if (changed) Invalidate();
}

void TXmPropertyGrid::Resize() {
  LayoutGrid();
  TCustomControl::Resize();
}

void TXmPropertyGrid::FontChanged() {
  TCustomControl::FontChanged();
  if (HandleAllocated()) LayoutGrid();
}

void TXmPropertyGrid::ScrollBarChanged() {
  if (!HandleAllocated()) return;
  HWND h = Handle();
  // SIF_DISABLENOSCROLL stops Windows from hiding the bar by itself; ScrollBarVisible decides that
  // below.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, ScrollMax(),
                static_cast<UINT>(ScrollPage()), 0, 0};
  SetScrollInfo(h, SB_VERT, &si, FALSE);
  const bool show = ScrollBarVisible();
  ShowScrollBar(h, SB_VERT, show);
  EnableScrollBar(h, SB_VERT, show ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void TXmPropertyGrid::TopRowChanged(int32_t difference) {
  if (!HandleAllocated()) return;
  HWND h = Handle();
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, TopRow(), 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  // With no difference only the scroll thumb needed updating.
  if (difference == 0) return;
  // When no full row would stay in view, moving the pixels gains nothing, so everything is
  // repainted; the same is done while the timer scrolls.
  if (std::abs(difference) >= FullRowCount() || autoScrollTimer_->Enabled()) {
    Invalidate();
  } else {
    // A positive difference moves the picture down: with rows of 20 pixels, -1 shifts it up by 20.
    // Child windows are not moved along, since SW_SCROLLCHILDREN is not passed.
    ScrollWindowEx(h, 0, difference * RowHeight(), nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    UpdateWindow(h);
  }
}

void TXmPropertyGrid::HandleScroll(int code) {
  switch (code) {
    case SB_LINEUP: SetTopRow(TopRow() - LineStep); break;
    case SB_LINEDOWN: SetTopRow(TopRow() + LineStep); break;
    case SB_PAGEUP: SetTopRow(TopRow() - ScrollPage()); break;
    case SB_PAGEDOWN: SetTopRow(TopRow() + ScrollPage()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The position is asked for because the message itself carries only 16 bits of it.
      SCROLLINFO si{sizeof si, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(Handle(), SB_VERT, &si);
      SetTopRow(code == SB_THUMBTRACK ? si.nTrackPos : si.nPos);
      break;
    }
    case SB_TOP: SetTopRow(0); break;
    case SB_BOTTOM: SetTopRow(ScrollMax()); break;
    default: break;
  }
}

int32_t TXmPropertyGrid::WheelLines() {
  // The default that remains if the system setting cannot be read.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // WHEEL_PAGESCROLL is the largest UINT and would become -1 in the cast below.
  if (lines == WHEEL_PAGESCROLL) return FullRowCount();
  return static_cast<int32_t>(lines);
}

bool TXmPropertyGrid::DoMouseWheelDown(TShiftState shift, POINT mousePos) {
  // The inherited handling comes first and can claim the wheel; otherwise the rows scroll.
  if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
  SetTopRow(TopRow() + WheelLines());
  return true;
}

bool TXmPropertyGrid::DoMouseWheelUp(TShiftState shift, POINT mousePos) {
  if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
  SetTopRow(TopRow() - WheelLines());
  return true;
}

// ---------------------------------------------------------------------------
// Hooks of the model

int32_t TXmPropertyGrid::DragWidth() const { return GetSystemMetrics(SM_CXDRAG); }

int32_t TXmPropertyGrid::DefaultValueColor() const { return font_.Color(); }

void TXmPropertyGrid::ShowHandlerError(const Exception& e) {
  if (Application) Application->HandleException(&e);
}

String TXmPropertyGrid::EditorText() { return editor_->GetText(); }

void TXmPropertyGrid::SetEditorContents(const TXmPropertyGridRow& row) {
  editor_->SetText(row.DataValue);
  editor_->SetValueFont(row.ValueFontStyle, row.ValueFontColor);
}

void TXmPropertyGrid::MoveEditor(const TGridRect& rect) {
  editor_->MoveEditor(RECT{rect.Left, rect.Top, rect.Right, rect.Bottom}, true);
}

void TXmPropertyGrid::SelectAllInEditor() { editor_->SelectAll(); }

void TXmPropertyGrid::FocusEditor() {
  // The editor takes the focus only from the grid itself, so that a row changed by the program
  // does not pull it from another control.
  if (HandleAllocated() && GetFocus() == Handle()) editor_->SetFocusIfVisible();
}

void TXmPropertyGrid::SetAutoScrollTimer(bool running) { autoScrollTimer_->SetEnabled(running); }

bool TXmPropertyGrid::AutoScrollTimerRunning() const { return autoScrollTimer_->Enabled(); }

void TXmPropertyGrid::AutoScrollTimerTick() {
  // A timer tick carries no mouse position, and the mouse may be resting outside the window, so
  // the cursor is asked directly.
  POINT p{};
  GetCursorPos(&p);
  ::ScreenToClient(Handle(), &p);
  AutoScrollTick(p.x, p.y);
}

// ---------------------------------------------------------------------------
// Mouse and keys

TCursor TXmPropertyGrid::HitCursor(int x, int y) {
  int32_t row = -1;
  bool link = false;
  switch (HitTest(x, y, row, link)) {
    case pghAnnotation: return link ? crHandPoint : crDefault;
    case pghSplitter: return crHSplit;
    default: return crDefault;
  }
}

void TXmPropertyGrid::CancelDrag() {
  if (splitDragging_) {
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED,
    // which calls this method again.
    splitDragging_ = false;
    // Undoes the drag by returning to the position saved when it began.
    SetSplitPos(savedSplitPos_);
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  }
  selecting_ = false;
  SetAutoScrollTimer(false);
}

void TXmPropertyGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The editor counts as part of the grid: a press must not pull the focus from it and thereby
  // commit its text.
  if (HandleAllocated() && CanFocus() && GetFocus() != Handle() && GetFocus() != editor_->Handle()) SetFocus();
  if (button == mbLeft) {
    int32_t row = -1;
    bool link = false;
    const TXmPropertyGridHit hit = HitTest(x, y, row, link);
    if (hit == pghSplitter) {
      // A further press during a drag must not overwrite the saved position with a half-dragged
      // one.
      if (!splitDragging_) {
        savedSplitPos_ = SplitPos();
        splitDragging_ = true;
      }
    } else {
      SetActiveRow(row);
      selecting_ = true;
    }
    if (OnItemClick) OnItemClick(this, row, link, hit);
  } else if (button == mbRight && splitDragging_) {
    CancelDrag();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TXmPropertyGrid::MouseMove(TShiftState shift, int x, int y) {
  if (splitDragging_) SetSplitPos(x);
  if (selecting_) {
    // Decides from the height of the mouse whether the timer should scroll. While it runs, the
    // ticks handle the selection and the row under the mouse is not looked up here.
    UpdateAutoScroll(y);
    if (!AutoScrollTimerRunning()) {
      int32_t row = -1;
      bool link = false;
      HitTest(x, y, row, link);
      SetActiveRow(row);
    }
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TXmPropertyGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && splitDragging_) {
    splitDragging_ = false;
    // The drag ends by keeping the place of release, where CancelDrag would restore the saved one.
    SetSplitPos(x);
  }
  TCustomControl::MouseUp(button, shift, x, y);
  if (button == mbLeft) {
    selecting_ = false;
    SetAutoScrollTimer(false);
  }
}

void TXmPropertyGrid::KeyDown(WORD& key, TShiftState shift) {
  // The inherited call comes first; a handler that sets key to 0 there turns off the switch below.
  TCustomControl::KeyDown(key, shift);
  switch (key) {
    case VK_UP:
      // Both ends are tested: row 0 has nothing above it, and the active row may lie beyond a list
      // that has become shorter.
      if (ActiveRow() - 1 >= 0 && ActiveRow() - 1 < RowCount()) {
        SetActiveRow(ActiveRow() - 1);
        ScrollActiveRowIntoView();
      }
      break;
    case VK_DOWN:
      // With -1 as the active row this moves to row 0, provided there is one.
      if (ActiveRow() + 1 < RowCount()) {
        SetActiveRow(ActiveRow() + 1);
        ScrollActiveRowIntoView();
      }
      break;
    case VK_RETURN: CommitEdit(); break;
    case VK_ESCAPE:
      if (splitDragging_) CancelDrag();
      break;
    default: break;
  }
}

void TXmPropertyGrid::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_GETTEXTLENGTH:
      // The length excludes the terminating NUL, as WM_GETTEXTLENGTH requires.
      m.Result = static_cast<LRESULT>(RowsText().size());
      return;
    case WM_GETTEXT: {
      // Screen readers and other programs read the rows as text.
      const String text = RowsText();
      auto* buffer = reinterpret_cast<wchar_t*>(m.LParam);
      const size_t room = static_cast<size_t>(m.WParam);
      // Also keeps room - 1 below from wrapping around to a huge count.
      if (!buffer || room == 0) {
        m.Result = 0;
        return;
      }
      // One place is kept for the NUL: a buffer of 10 takes at most 9 characters.
      const size_t n = std::min(text.size(), room - 1);
      std::copy_n(text.data(), n, buffer);
      buffer[n] = 0;
      m.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_ERASEBKGND:
      // Painting covers every pixel.
      m.Result = 1;
      return;
    case WM_VSCROLL:
      // LParam is zero for the window's own scroll bar and otherwise names a separate scroll bar
      // control.
      if (!m.LParam) {
        HandleExceptionsIn([&] { HandleScroll(LOWORD(m.WParam)); });
        m.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Lets the editor, which may now appear under the mouse, treat a quick second press as a
      // double click.
      editor_->ClickTime = static_cast<int32_t>(GetMessageTime());
      break;
    case WM_SETCURSOR:
      // A cursor set on the control takes precedence over the one chosen by position, and design
      // mode keeps the default.
      if (LOWORD(m.LParam) == HTCLIENT && Cursor() == crDefault && !(ComponentState() & csDesigning)) {
        POINT p{};
        GetCursorPos(&p);
        ::ScreenToClient(Handle(), &p);
        const TCursor c = HitCursor(p.x, p.y);
        if (c != crDefault && Screen) {
          ::SetCursor(Screen->Cursors(c));
          m.Result = 1;
          return;
        }
      }
      break;
    case WM_CAPTURECHANGED:
      TCustomControl::WndProc(m);
      // Losing the capture to another window, or altogether, ends a drag.
      if (reinterpret_cast<HWND>(m.LParam) != Handle()) CancelDrag();
      return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(m);
      if (ActiveRow() >= 0 && ActiveRow() < RowCount()) {
        // The editor is placed before it gets the focus, since it takes it only when visible.
        PositionEditor(ActiveRow());
        editor_->SetFocusIfVisible();
      }
      return;
    case WM_KILLFOCUS: {
      TCustomControl::WndProc(m);
      HWND to = reinterpret_cast<HWND>(m.WParam);
      // Focus passing to the grid's own editor does not count as leaving, so a selection begun by
      // that press goes on.
      if (to != Handle() && !(editor_->HandleAllocated() && to == editor_->Handle())) CancelDrag();
      return;
    }
  }
  TCustomControl::WndProc(m);
}

String TXmPropertyGrid::RowsText() {
  String text;
  // Name and value are parted by a tab and rows by a line break, with none after the last:
  // "A\t1\r\nB\t2". The data of each row is fetched anew on every call.
  for (int32_t row = 0; row < RowCount(); ++row) {
    TXmPropertyGridRow data;
    GetRowData(row, data);
    if (row > 0) text += L"\r\n";
    text += data.DataName + L"\t" + data.DataValue;
  }
  // A window text ends at its first NUL (a character row can show one).
  std::replace(text.begin(), text.end(), L'\0', L'\xFFFD');
  return text;
}
