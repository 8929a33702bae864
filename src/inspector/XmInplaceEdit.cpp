// The property grid's in-place editor.
#include <windowsx.h>

#include "gui/Forms.h"
#include "inspector/XmPropertyGrid.h"

TXmInplaceEdit::TXmInplaceEdit(TComponent* owner) : TCustomEdit(owner) {
  BorderStyleSingle = false;
  // The tab order stops at the grid, which passes the focus on to the editor.
  tabStop_ = false;
  DoubleBuffered = false;
}

// The inherited call fills the styles first; the bits cleared afterwards would otherwise come
// back.
void TXmInplaceEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // Shown only by MoveEditor.
  params.Style &= ~(WS_VISIBLE | WS_TABSTOP | WS_BORDER);
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
  params.WinClassName = L"TXmInplaceEdit";
}

bool TXmInplaceEdit::IsVisible() { return HandleAllocated() && IsWindowVisible(Handle()); }

void TXmInplaceEdit::SetFocusIfVisible() {
  if (IsVisible()) ::SetFocus(Handle());
}

// Marks the editor and the part of the grid beneath it for painting. MoveEditor and HideEditor
// need this because they use SWP_NOREDRAW, which repaints neither the place left nor the one
// taken.
void TXmInplaceEdit::InvalidateEditor() {
  if (!HandleAllocated()) return;
  HWND h = Handle();
  ValidateRect(h, nullptr);
  InvalidateRect(h, nullptr, TRUE);
  if (Grid && Grid->HandleAllocated()) {
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, Grid->Handle(), reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(Grid->Handle(), &r, FALSE);
  }
}

// Places and shows the editor in the grid's client coordinates; an empty rectangle hides it
// instead.
void TXmInplaceEdit::MoveEditor(const RECT& rect, bool redraw) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    HideEditor();
    return;
  }
  HWND h = Handle();
  RECT now{};
  GetWindowRect(h, &now);
  MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&now), 2);
  const bool visible = IsWindowVisible(h) != FALSE;
  // Nothing to do when it already stands there, which also avoids a needless repaint.
  if (visible && EqualRect(&now, &rect)) return;
  if (!visible) redraw = true;
  // This call covers the old place, the one after the move the new place.
  InvalidateEditor();
  SetWindowPos(h, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_SHOWWINDOW | SWP_NOREDRAW);
  BoundsChanged();
  if (redraw) InvalidateEditor();
  // Only now is the window visible and able to take over the focus from the grid.
  if (Grid && Grid->HandleAllocated() && GetFocus() == Grid->Handle()) ::SetFocus(h);
}

void TXmInplaceEdit::HideEditor() {
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  HWND h = Handle();
  // Must come before the window shrinks to nothing, while its rectangle still tells which part of
  // the grid was covered.
  InvalidateEditor();
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE);
  // The keyboard would otherwise stay with a hidden window.
  if (GetFocus() == h && Grid && Grid->HandleAllocated()) ::SetFocus(Grid->Handle());
}

void TXmInplaceEdit::BoundsChanged() {
  if (!HandleAllocated()) return;
  RECT r{};
  GetClientRect(Handle(), &r);
  // Leaves a margin of 2 pixels at the left, top and right: a client area of 100 by 18 gives 2, 2,
  // 98, 18. EM_SETRECTNP does not repaint, so the callers invalidate.
  RECT format{2, 2, r.right - 2, r.bottom};
  SendMessageW(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

void TXmInplaceEdit::UpdateContents() {
  if (!Grid) return;
  TXmPropertyGridRow row;
  Grid->GetRowData(Grid->ActiveRow(), row);
  SetText(row.DataValue);
  SetValueFont(row.ValueFontStyle, row.ValueFontColor);
}

void TXmInplaceEdit::SetValueFont(TFontStyles style, TColor color) {
  // Kept apart from font_, because a change of the grid's font overwrites that and the value's
  // style and colour must be put back.
  valueStyle_ = style;
  valueColor_ = color;
  if (font_.Style() != style) font_.SetStyle(style);
  if (font_.Color() != color) font_.SetColor(color);
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

// EM_GETSEL reports the ends in ascending order and not which one holds the caret. The caret's
// pixel position is therefore mapped back to a character: with 2 to 5 selected, a caret at 2 gives
// 2 and one further right gives 5.
int32_t TXmInplaceEdit::CaretCharacter() {
  DWORD s = 0, e = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  if (s == e || GetFocus() != Handle()) return static_cast<int32_t>(e);
  // With a selection the caret stands at one of its ends.
  POINT p{};
  if (!GetCaretPos(&p)) return static_cast<int32_t>(e);
  LRESULT at = SendMessageW(Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(p.x, p.y));
  const DWORD ch = LOWORD(at);
  return static_cast<int32_t>(ch <= s ? s : e);
}

void TXmInplaceEdit::WndProc(TMessage& m) {
  // The grid clears this link in its destructor; from then on the window acts as a plain edit
  // control.
  if (!Grid) {
    TCustomEdit::WndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_GETDLGCODE:
      DefaultHandler(m);
      if (Grid->WantTabs) m.Result |= DLGC_WANTTAB;
      return;
    // Reports the background as erased, so that the default erase is skipped.
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case CM_PARENTFONTCHANGED:
      // The grid's font, with the value's own style and colour.
      settingParentFont_ = true;
      font_.Assign(*Grid->Font());
      font_.SetStyle(valueStyle_);
      font_.SetColor(valueColor_);
      settingParentFont_ = false;
      if (HandleAllocated()) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
      return;
    // Swallowed, because MoveEditor and HideEditor alone show and hide this window.
    case CM_SHOWINGCHANGED:
    case CM_VISIBLECHANGED:
      return;
    case CN_COMMAND:
      // Leaving the editor commits its text, whatever took the focus away.
      if (HIWORD(m.WParam) == EN_KILLFOCUS) HandleExceptionsIn([this] { Grid->CommitEdit(); });
      TCustomEdit::WndProc(m);
      return;
    case WM_SETFOCUS:
      // The form records the grid, not this inner window, as its focused control. If it declines,
      // the default focus handling is skipped.
      if (TCustomForm* form = ParentForm(); form && !form->SetFocusedControl(Grid)) return;
      DefaultHandler(m);
      return;
    case WM_KILLFOCUS: {
      TCustomEdit::WndProc(m);
      HWND to = reinterpret_cast<HWND>(m.WParam);
      // Focus going back to the grid does not interrupt a drag; any other target does.
      if (!Grid->HandleAllocated() || to != Grid->Handle()) Grid->CancelDrag();
      return;
    }
    case WM_KEYDOWN: {
      WORD key = static_cast<WORD>(m.WParam);
      const TShiftState shift = KeyboardStateToShiftState();
      DWORD s = 0, e = 0;
      SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
      const int32_t length = GetWindowTextLengthW(Handle());
      // Keys that the caret, selection and text length mark as the grid's go to its KeyDown and
      // not to the edit control.
      if (InplaceEditPassesKey(key, shift & ssCtrl, shift & ssAlt, shift & ssShift, CaretCharacter(),
                               static_cast<int32_t>(s), static_cast<int32_t>(e), length)) {
        HandleExceptionsIn([&] { Grid->KeyDown(key, shift); });
        m.Result = 0;
        return;
      }
      // The remaining keys are offered to the grid's handler, which can replace the key or set it
      // to 0 to swallow it.
      if (Grid->OnKeyDown) {
        Grid->OnKeyDown(Grid, key, shift);
        if (key == 0) {
          m.Result = 0;
          return;
        }
        m.WParam = key;
      }
      DefaultHandler(m);
      return;
    }
    case WM_KEYUP: {
      WORD key = static_cast<WORD>(m.WParam);
      Grid->KeyUp(key, KeyboardStateToShiftState());
      if (key == 0) return;
      m.WParam = key;
      DefaultHandler(m);
      return;
    }
    case WM_CHAR: {
      wchar_t ch = static_cast<wchar_t>(m.WParam);
      Grid->KeyPress(ch);
      // Enter selects the whole text, so that typing replaces it.
      if (ch == L'\r') {
        SelectAll();
        return;
      }
      // Tab, Esc and a character the grid has set to 0 do not reach the edit control.
      if (ch == 0 || ch == L'\t' || ch == 0x1B) return;
      m.WParam = ch;
      DefaultHandler(m);
      return;
    }
    case WM_LBUTTONDOWN:
      // A press soon after the one on the grid that placed the editor makes
      // a double click (the word under the mouse is selected).
      if (ClickTime != 0 && static_cast<UINT>(static_cast<int32_t>(GetMessageTime()) - ClickTime) <
                                GetDoubleClickTime()) {
        // Cleared, so that one press on the grid pairs with one press here at most.
        ClickTime = 0;
        m.Msg = WM_LBUTTONDBLCLK;
      }
      break;
    case WM_LBUTTONDBLCLK:
      Grid->DblClick();
      break;
    // The grid scrolls even while the editor has the focus.
    case WM_MOUSEWHEEL:
      m.Result = SendMessageW(Grid->Handle(), m.Msg, m.WParam, m.LParam);
      return;
  }
  TCustomEdit::WndProc(m);
}
