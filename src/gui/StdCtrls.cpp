/*
 * Implements the standard controls: a label painted by the library, and buttons, edits, combo and
 * list boxes built on the system's window classes. Settings live in fields, so they work before a
 * window exists; setters also send them to a live window, CreateHandleDone replays them into a new
 * one, and DestroyWnd saves what only the window knows. User input arrives in WndProc as CN_
 * messages and leaves as Click, Change or an event. List contents belong to TItemStrings, which
 * changes its own list first and then tells the control, so that the window's rows follow the same
 * indexes.
 */
#include "gui/StdCtrls.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"

namespace {

// ODS_COMBOBOXEDIT only ever reaches combo boxes.
TOwnerDrawState OwnerDrawStateOf(UINT itemState) {
  TOwnerDrawState st = 0;
  // The bits are translated one by one, as an item can be selected, focused and disabled at once.
  if (itemState & ODS_SELECTED) st |= odSelected;
  if (itemState & ODS_FOCUS) st |= odFocused;
  if (itemState & ODS_DISABLED) st |= odDisabled;
  if (itemState & ODS_COMBOBOXEDIT) st |= odComboBoxEdit;
  return st;
}

// Owner-drawn list and combo items paint on the control's canvas, bound for
// the one call to the device context Windows hands over.
template <class Draw>
void PaintOwnerDrawItem(TCanvas* canvas, const TFont& font, TColor color, const DRAWITEMSTRUCT* d,
                        TOwnerDrawState st, Draw draw) {
  // Binds the canvas to the item's context for this call only; drawing must be finished before the
  // scope ends.
  TCanvasPaintScope scope(static_cast<TControlCanvas*>(canvas), d->hDC);
  canvas->Font()->Assign(font);
  canvas->Brush()->SetColor((st & odSelected) ? clHighlight : color);
  // Set after Assign, which brings the font's own colour along. A selected item takes the
  // highlight pair instead of the control's colours.
  canvas->Font()->SetColor((st & odSelected) ? clHighlightText : font.Color());
  draw();
  // Drawn last: the focus rectangle inverts pixels, so it has to lie over the finished item.
  if (st & odFocused) DrawFocusRect(d->hDC, &d->rcItem);
}

}  // namespace

// ---------------------------------------------------------------------------
TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  width_ = 65;
  height_ = 17;
  color_ = clBtnFace;
}

void TCustomLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  // Does nothing when v is false, so a label whose automatic size is switched off keeps the size
  // it has.
  AdjustBounds();
}
void TCustomLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout v) {
  layout_ = v;
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
  showAccelChar_ = v;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool v) {
  transparent_ = v;
  if (v)
    ControlStyle &= ~csOpaque;
  else
    ControlStyle |= csOpaque;
  Invalidate();
}

String TCustomLabel::GetLabelText() { return GetText(); }

// Shared by measuring and painting, so that the measured size fits the drawn text. Alignment is
// left out and added by Paint, as it does not change the size.
uint32_t TCustomLabel::DrawTextFlags() {
  uint32_t f = DT_EXPANDTABS;
  if (wordWrap_) f |= DT_WORDBREAK;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  return f;
}

void TCustomLabel::DoDrawText(RECT& rect, uint32_t flags) {
  String text = GetLabelText();
  // An empty text, or a lone "&" that would show nothing, is measured with a blank so that the
  // label keeps the height of a line.
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == L"&"))) text += L" ";
  TCanvas* c = Canvas();
  c->Font()->Assign(font_);
  c->Brush()->SetStyle(bsClear);
  // A disabled label is drawn twice for an engraved look: a light copy one pixel right and down,
  // then the dark text over it. The rectangle is moved back in between, so a measuring call
  // returns it at its old place.
  if (!enabled_) {
    OffsetRect(&rect, 1, 1);
    c->Font()->SetColor(clBtnHighlight);
    c->TextRect(rect, text, flags);
    OffsetRect(&rect, -1, -1);
    c->Font()->SetColor(clBtnShadow);
  }
  c->TextRect(rect, text, flags);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  RECT r = ClientRect();
  if (!transparent_) {
    c->Brush()->SetColor(color_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  uint32_t flags = DrawTextFlags();
  if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  if (alignment_ == taCenter) flags |= DT_CENTER;
  // Vertical placement needs the height of the text, so it is measured on a copy first. In a
  // client height of 40, a text 16 high moves down 24 for tlBottom and 12 for the centred layout.
  if (layout_ != tlTop) {
    RECT calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    int off = layout_ == tlBottom ? (r.bottom - r.top - h) : (r.bottom - r.top - h) / 2;
    r.top += off;
  }
  DoDrawText(r, flags);
}

void TCustomLabel::AdjustBounds() {
  // While loading, the size being read in must stand, and without a parent nothing is measured.
  if (!autoSize_ || IsLoading() || !parent_) return;
  // The present width is the limit at which wrapped text breaks; the height is left to the
  // measurement.
  RECT r{0, 0, width_, 0};
  {
    // Borrows the screen's context for measuring, as no paint is under way. The canvas must be
    // released before the context goes at the end of the block.
    const TScreenDC dc;
    Canvas()->SetHandle(dc);
    DoDrawText(r, DrawTextFlags() | DT_CALCRECT);
    Canvas()->SetHandle(nullptr);
  }
  int l = left_;
  // Keeps the right edge in place: at left 10 and width 65, a text 40 wide moves the label to 35,
  // and the edge stays at 75.
  if (alignment_ == taRightJustify) l = left_ + width_ - r.right;
  SetBounds(l, top_, r.right, r.bottom);
}

void TCustomLabel::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      // A label takes no focus itself; its access key passes the focus to FocusControl. Result 1
      // tells the sender that the character was used.
      if (FocusControl && enabled_ && showAccelChar_) {
        String t = GetText();
        size_t amp = t.find(L'&');
        if (amp != String::npos && amp + 1 < t.size() &&
            CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(t[amp + 1]))) ==
                CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(static_cast<wchar_t>(m.WParam)))) &&
            FocusControl->CanFocus()) {
          FocusControl->SetFocus();
          m.Result = 1;
        }
      }
      return;
  }
  TGraphicControl::WndProc(m);
  // Measured only after the base class has handled the message, since the label's font may change
  // there.
  if (m.Msg == CM_PARENTFONTCHANGED) AdjustBounds();
}

void TCustomLabel::Notification(TComponent* c, TOperation op) {
  TGraphicControl::Notification(c, op);
  // Drops the pointer when the other component goes away, or the next access key would reach a
  // dead control.
  if (op == opRemove && c == FocusControl) FocusControl = nullptr;
}

// ---------------------------------------------------------------------------
TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  tabStop_ = true;
  parentColor_ = true;
  color_ = clBtnFace;
}

// Tells whether ch is the access key of the caption. A doubled "&&" is a literal ampersand and is
// skipped, so in "Fish && C&hips" the key is h. The first single "&" decides; one at the very end
// marks nothing.
bool TButtonControl::IsAccel(wchar_t ch) {
  String t = GetText();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != L'&') continue;
    if (t[i + 1] == L'&') {
      ++i;
      continue;
    }
    return CompareText(String(1, t[i + 1]), String(1, ch)) == 0;
  }
  return false;
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 75;
  height_ = 25;
  ControlStyle &= ~csSetCaption;
  ControlStyle |= csSetCaption;
}

void TButton::CreateParams(TCreateParams& p) {
  // The base fills the common parameters first; the lines after it choose the system class and add
  // to the style. The other controls here do the same.
  TWinControl::CreateParams(p);
  p.SubClassOf = L"BUTTON";
  p.WinClassName = L"TButton";
  p.Style |= (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool v) {
  default_ = v;
  // A live button changes its style in place, with a redraw; otherwise CreateParams picks the
  // style up from default_.
  if (handle_) SendMessageW(handle_, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // The form gets its result before the click handlers run, so a handler can still see or change
  // it. A ModalResult of 0 leaves the form alone.
  if (TCustomForm* f = ParentForm(); f && ModalResult != 0) f->SetModalResult(ModalResult);
  TButtonControl::Click();
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      if (HIWORD(m.WParam) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY: {
      WORD key = static_cast<WORD>(m.WParam);
      // Enter belongs to the focused button. The default button takes it only while the focus is
      // on something other than a TButton, so that two buttons never answer the same key.
      bool ret = key == VK_RETURN && (Focused() || (default_ && !dynamic_cast<TButton*>(
                                                                   TWinControl::FindControl(GetFocus()))));
      // Escape goes to a Cancel button wherever the focus is, but a button that is hidden or
      // cannot take the focus answers neither key.
      if ((ret || (key == VK_ESCAPE && Cancel)) && CanFocus() && Showing()) {
        Click();
        m.Result = 1;
      }
      return;
    }
    case CM_DIALOGCHAR:
      // The access key clicks without moving the focus.
      if (IsAccel(static_cast<wchar_t>(m.WParam)) && CanFocus()) {
        Click();
        m.Result = 1;
      }
      return;
  }
  TButtonControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
  width_ = 97;
  height_ = 17;
}

void TCheckBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = L"BUTTON";
  p.WinClassName = L"TCheckBox";
  // This style leaves the check mark to the program: a click only notifies, and SetState puts the
  // mark in the window.
  p.Style |= BS_3STATE;
}

// Brings a state that was set before the window existed into the new window.
void TCheckBox::CreateHandleDone() { SendMessageW(handle_, BM_SETCHECK, static_cast<WPARAM>(state_), 0); }

void TCheckBox::SetState(TCheckBoxState v) {
  // Without this test, setting the same state again would fire Click.
  if (v == state_) return;
  state_ = v;
  if (handle_) SendMessageW(handle_, BM_SETCHECK, static_cast<WPARAM>(v), 0);
  // Click comes from the change of state and not from the mouse, so a state set by the program
  // fires it too, except while loading.
  if (!IsLoading()) Click();
}

void TCheckBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      if (HIWORD(m.WParam) == BN_CLICKED) {
        // The cycle runs unchecked, checked, then grayed if AllowGrayed is set, and back to
        // unchecked. SetState fires the click, so none is fired here.
        if (state_ == cbUnchecked)
          SetState(cbChecked);
        else if (state_ == cbChecked)
          SetState(AllowGrayed ? cbGrayed : cbUnchecked);
        else
          SetState(cbUnchecked);
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<wchar_t>(m.WParam)) && CanFocus()) {
        SetFocus();
        SetChecked(!Checked());
        m.Result = 1;
      }
      return;
  }
  TButtonControl::WndProc(m);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 113;
  height_ = 17;
}

void TRadioButton::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = L"BUTTON";
  p.WinClassName = L"TRadioButton";
  // Like the check box, the system button does not check itself or clear its neighbours;
  // SetChecked does both.
  p.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateHandleDone() { SendMessageW(handle_, BM_SETCHECK, checked_, 0); }

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Only the checked button of a group is a tab stop, so Tab enters the group at the current
  // choice.
  SetTabStop(v);
  if (handle_) SendMessageW(handle_, BM_SETCHECK, v, 0);
  if (v) {
    // All radio buttons directly under one parent form a group. Clearing a sibling goes no
    // further, because this part runs for true only; checked_ is already set here, so handlers see
    // the new choice.
    if (parent_)
      for (int i = 0; i < parent_->ControlCount(); ++i)
        if (auto* r = dynamic_cast<TRadioButton*>(parent_->Controls(i)); r && r != this) r->SetChecked(false);
    // Only the button that becomes checked fires Click; the one that loses the choice stays quiet.
    if (!IsLoading()) Click();
  }
}

void TRadioButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      // A quick second press arrives as BN_DOUBLECLICKED. On a button that is already checked both
      // end at the test in SetChecked.
      if (HIWORD(m.WParam) == BN_CLICKED || HIWORD(m.WParam) == BN_DOUBLECLICKED) SetChecked(true);
      return;
    case WM_SETFOCUS:
      // Focus gained while the left button is down comes from a press, which is left to
      // BN_CLICKED; otherwise the choice would change before the mouse is released.
      TButtonControl::WndProc(m);
      // Arrow keys move the focus and the choice together.
      if (!checked_ && GetKeyState(VK_LBUTTON) >= 0) SetChecked(true);
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<wchar_t>(m.WParam)) && CanFocus()) {
        SetFocus();
        SetChecked(true);
        m.Result = 1;
      }
      return;
  }
  TButtonControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks |
                 csReplicatable | csParentBackground;
  width_ = 185;
  height_ = 105;
  color_ = clBtnFace;
}

void TCustomGroupBox::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.WinClassName = L"TGroupBox";
  // Lets dialog navigation, such as Tab, step into the controls inside the box.
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

RECT TCustomGroupBox::FrameRect() {
  // The frame's top runs through the middle of the caption line, so it starts at half the height
  // of a character.
  SIZE s = Canvas()->TextExtent(L"0");
  return {0, s.cy / 2, width_, height_};
}

namespace {

// The caption rectangle `r` (measured at the left) placed for the reading
// order, and the text rectangle inside it: a 2-pixel gap on both sides of the
// text breaks the frame.
void PlaceGroupCaption(RECT& r, RECT& text, int clientWidth, bool rightToLeft) {
  // With a width of 185 and a caption measured from 7 to 47, left to right gives the text 9 to 49
  // within a gap of 7 to 51. Right to left mirrors the caption to 138 to 178, puts the text at 136
  // to 176 and the gap at 134 to 178.
  if (rightToLeft) {
    const int left = r.left, right = r.right;
    r.left = clientWidth - right;
    r.right = clientWidth - left;
  }
  text = r;
  if (rightToLeft) {
    OffsetRect(&text, -2, 0);
    r.left -= 4;
  } else {
    OffsetRect(&text, 2, 0);
    r.right += 4;
  }
}

}  // namespace

// Paints the whole box in one go: background, frame, then caption. WndProc suppresses the separate
// erase, so every pixel of the client area has to be covered here. With a theme the system draws
// frame and text; without one they are drawn by hand below.
void TCustomGroupBox::PaintFlickerFree() {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  const RECT client = ClientRect();
  const String caption = GetText();
  const bool rightToLeft = UseRightToLeftAlignment();
  // DT_SINGLELINE for the reading order: right-aligned and right to left
  // where the box reads that way.
  const UINT flags = DT_SINGLELINE | (rightToLeft ? DT_RIGHT : DT_LEFT) | DrawTextBiDiModeFlagsReadingOnly();
  HTHEME theme = IsAppThemed() && IsThemeActive() ? OpenThemeData(handle_, L"BUTTON") : nullptr;

  // The background: the parent's own where the box shows it through.
  if (!theme || !parent_ || !(ControlStyle & csParentBackground)) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color_);
    c->FillRect(client);
  } else if (parent_->DoubleBuffered) {
    // The parent erases in its own coordinates, so the origin is shifted: for a box at 10, 20 the
    // parent's point 10, 20 lands on the box's corner. The old origin must be back before the
    // frame is drawn.
    POINT old{};
    SetWindowOrgEx(dc, left_, top_, &old);
    parent_->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    SetWindowOrgEx(dc, old.x, old.y, nullptr);
  } else {
    DrawThemeParentBackground(handle_, dc, nullptr);
  }

  // The calls below work on dc directly and not through the canvas, so its objects have to be
  // selected into the context first.
  c->SelectObjects();
  if (theme) {
    const int state = enabled_ ? GBS_NORMAL : GBS_DISABLED;
    // Without a caption the frame's top is half the height of a line.
    const String measured = caption.empty() ? String(L"0") : caption;
    RECT extent{};
    // Measures with the flags used for drawing, so that the gap fits the caption.
    GetThemeTextExtent(theme, dc, BP_GROUPBOX, state, measured.c_str(), -1, flags | DT_CALCRECT, nullptr, &extent);
    RECT capRect{0, 0, 0, 0}, textRect = extent;
    // With no caption both rectangles stay as they are: no gap is cut, and textRect only supplies
    // the line height for the frame.
    if (!caption.empty()) {
      capRect = extent;
      OffsetRect(&capRect, 7, -1);
      PlaceGroupCaption(capRect, textRect, client.right, rightToLeft);
    }
    RECT frame = client;
    frame.top = (textRect.bottom - textRect.top) / 2;
    {
      // The caption area is cut out of the clip region while the frame is drawn, which keeps the
      // background visible behind the text. The block ends before DrawThemeText, as the text goes
      // into that very area.
      const TSavedDC saved(dc);
      if (!caption.empty()) ExcludeClipRect(dc, capRect.left, capRect.top, capRect.right, capRect.bottom);
      DrawThemeBackground(theme, dc, BP_GROUPBOX, state, &frame, nullptr);
    }
    if (!caption.empty()) {
      SetBkMode(dc, TRANSPARENT);
      DrawThemeText(theme, dc, BP_GROUPBOX, state, caption.c_str(), -1, flags, 0, &textRect);
    }
    // The theme handle is opened for each paint and has to be closed before this branch returns.
    CloseThemeData(theme);
    return;
  }

  const int h = c->TextExtent(L"0").cy;
  RECT r{0, h / 2, width_, height_};
  // The etched line is two frames one pixel apart, the shadow over the highlight. For a box of 185
  // by 105 and a line height of 16, the light one spans 1, 9 to 185, 105 and the dark one 0, 8 to
  // 184, 104.
  if (Ctl3D) {
    ++r.left;
    ++r.top;
    c->Brush()->SetColor(clBtnHighlight);
    c->FrameRect(r);
    OffsetRect(&r, -1, -1);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
  } else {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
  }
  if (caption.empty()) return;
  RECT capRect{0, 0, client.right, h}, textRect{};
  // The caption keeps 7 pixels from both sides; the measurement then shrinks the rectangle to the
  // text.
  InflateRect(&capRect, -7, 0);
  DrawTextW(dc, caption.c_str(), -1, &capRect, flags | DT_CALCRECT);
  PlaceGroupCaption(capRect, textRect, client.right, rightToLeft);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color_);
  // Here the frame is already drawn, so the gap is made by painting over it in the box's colour
  // before the text goes in.
  c->FillRect(capRect);
  c->Brush()->SetStyle(bsClear);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(enabled_ ? font_.Color() : clGrayText));
  DrawTextW(dc, caption.c_str(), -1, &textRect, flags);
}

void TCustomGroupBox::Paint() { PaintFlickerFree(); }

void TCustomGroupBox::WndProc(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND) {
    // Reports the background as erased without touching it; PaintFlickerFree paints it together
    // with the rest.
    m.Result = 1;
    return;
  }
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_ENABLEDCHANGED) {
    // The base class goes first, so that the repaint asked for afterwards shows the new state.
    TCustomControl::WndProc(m);
    Invalidate();
    return;
  }
  TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  height_ = 21;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
}

void TCustomEdit::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = L"EDIT";
  p.WinClassName = L"TEdit";
  p.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (alignment_ == taRightJustify) p.Style |= ES_RIGHT;
  if (alignment_ == taCenter) p.Style |= ES_CENTER;
  if (readOnly_) p.Style |= ES_READONLY;
  if (BorderStyleSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateHandleDone() {
  // The selection comes last in this replay of the kept fields and returns to where DestroyWnd
  // found it.
  SendMessageW(handle_, EM_LIMITTEXT, maxLength_, 0);
  if (passwordChar_) SendMessageW(handle_, EM_SETPASSWORDCHAR, passwordChar_, 0);
  SendMessageW(handle_, EM_SETSEL, savedSelStart_, savedSelStart_ + savedSelLength_);
}

void TCustomEdit::DestroyWnd() {
  // Read while the window still exists: once it is gone, SelStart and SelLength answer from these
  // fields.
  if (handle_) {
    savedSelStart_ = SelStart();
    savedSelLength_ = SelLength();
  }
  TWinControl::DestroyWnd();
}

void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  if (handle_) SendMessageW(handle_, EM_SETREADONLY, v, 0);
}
void TCustomEdit::SetMaxLength(int v) {
  maxLength_ = v;
  if (handle_) SendMessageW(handle_, EM_LIMITTEXT, v, 0);
}
void TCustomEdit::SetPasswordChar(wchar_t v) {
  passwordChar_ = v;
  if (handle_) {
    SendMessageW(handle_, EM_SETPASSWORDCHAR, v, 0);
    // The edit does not redraw by itself when the password character changes.
    InvalidateRect(handle_, nullptr, TRUE);
  }
}
void TCustomEdit::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  // The alignment is a creation style read by CreateParams, so a live window has to be made anew.
  RecreateWnd();
}

int TCustomEdit::SelStart() {
  if (!handle_) return savedSelStart_;
  DWORD s = 0, e = 0;
  SendMessageW(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return static_cast<int>(s);
}
void TCustomEdit::SetSelStart(int v) {
  savedSelStart_ = v;
  // Moving the start collapses the selection, both in the field and in the window, so a caller
  // sets the start first and the length after it.
  savedSelLength_ = 0;
  if (handle_) SendMessageW(handle_, EM_SETSEL, v, v);
}
int TCustomEdit::SelLength() {
  if (!handle_) return savedSelLength_;
  DWORD s = 0, e = 0;
  SendMessageW(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return static_cast<int>(e - s);
}
void TCustomEdit::SetSelLength(int v) {
  // The start is read from the window when there is one, because the user may have moved it since
  // savedSelStart_ was written.
  int s = SelStart();
  savedSelLength_ = v;
  if (handle_) SendMessageW(handle_, EM_SETSEL, s, s + v);
}
String TCustomEdit::SelText() {
  String t = GetText();
  // The start is held to the length of the text, as substr throws beyond it; a length that runs
  // too far is cut by substr itself.
  int s = std::min<int>(SelStart(), static_cast<int>(t.size()));
  return t.substr(s, SelLength());
}
void TCustomEdit::SetSelText(const String& v) {
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(v.c_str()));
}
void TCustomEdit::SelectAll() {
  if (handle_) SendMessageW(handle_, EM_SETSEL, 0, -1);
}
bool TCustomEdit::Modified() { return handle_ && SendMessageW(handle_, EM_GETMODIFY, 0, 0) != 0; }
void TCustomEdit::SetModified(bool v) {
  if (handle_) SendMessageW(handle_, EM_SETMODIFY, v, 0);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      // An edit also reports EN_CHANGE when it gets its first text; while csCreating is set that
      // is not a change for the program to hear of.
      if (HIWORD(m.WParam) == EN_CHANGE && !(ControlState & csCreating)) Change();
      return;
    case CM_TEXTCHANGED:
      // Text set by the program: the edit sends EN_CHANGE itself.
      Invalidate();
      return;
  }
  TWinControl::WndProc(m);
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
  width_ = 185;
  height_ = 89;
}

void TMemo::CreateParams(TCreateParams& p) {
  TCustomEdit::CreateParams(p);
  p.WinClassName = L"TMemo";
  // The multiplication adds the flag only when WantReturns is true.
  p.Style |= ES_MULTILINE | ES_WANTRETURN * WantReturns;
  // Automatic horizontal scrolling turns wrapping off in a multiline edit, so the flag added by
  // TCustomEdit has to be removed when the memo wraps.
  if (!WordWrap) p.Style |= ES_AUTOHSCROLL;
  else p.Style &= ~ES_AUTOHSCROLL;
  if (ScrollBars == ssVertical || ScrollBars == ssBoth) p.Style |= WS_VSCROLL;
  if (ScrollBars == ssHorizontal || ScrollBars == ssBoth) p.Style |= WS_HSCROLL;
}

void TMemo::WndProc(TMessage& m) {
  if (m.Msg == WM_GETDLGCODE) {
    // A multiline edit asks for these keys on its own, so the base class answers first and the
    // unwanted claims are then removed, which leaves Tab or Enter to the form.
    TCustomEdit::WndProc(m);
    if (!WantTabs) m.Result &= ~DLGC_WANTTAB;
    if (!WantReturns) m.Result &= ~DLGC_WANTALLKEYS;
    return;
  }
  TCustomEdit::WndProc(m);
}

int TMemo::LineCount() {
  // Counts the lines of the text and not the rows on screen: a long line that wraps over three
  // rows counts once. Each call splits the whole text again, as Lines does.
  TStringList l;
  l.SetText(GetText());
  return l.Count();
}
String TMemo::Lines(int index) {
  TStringList l;
  l.SetText(GetText());
  return l.Get(index);
}
void TMemo::AddLine(const String& line) {
  String t = GetText();
  // Closes an unfinished last line first: adding "b" to "a" gives "a", a line break, "b" and a
  // line break. The whole text is set again on each call.
  if (!t.empty() && t.back() != L'\n') t += L"\r\n";
  SetText(t + line + L"\r\n");
}
void TMemo::SetLines(const TStringList& lines) { SetText(lines.Text()); }

// ---------------------------------------------------------------------------
void TItemStrings::Put(int i, const String& s) {
  // The order here holds for every change below: own list first, then the control, then OnChange,
  // so a handler finds list and window in step.
  list_.Put(i, s);
  sink_->ItemChanged(i, s);
  if (OnChange) OnChange(nullptr);
}
int TItemStrings::AddObject(const String& s, TObject* o) {
  int i = list_.Count();
  // A sorted list is searched from the end for the place. Comparison ignores case, and a string
  // equal to existing ones goes after them.
  if (Sorted) {
    while (i > 0 && CompareText(list_.Get(i - 1), s) > 0) --i;
  }
  InsertObject(i, s, o);
  return i;
}
void TItemStrings::InsertObject(int i, const String& s, TObject* o) {
  list_.InsertObject(i, s, o);
  sink_->ItemInserted(i, s);
  if (OnChange) OnChange(nullptr);
}
void TItemStrings::Delete(int i) {
  list_.Delete(i);
  sink_->ItemDeleted(i);
  if (OnChange) OnChange(nullptr);
}
void TItemStrings::Clear() {
  list_.Clear();
  sink_->ItemsCleared();
  if (OnChange) OnChange(nullptr);
}
void TItemStrings::Move(int from, int to) {
  if (from == to) return;
  // A copy is taken before the move, because the control is told the text along with both
  // positions.
  String s = list_.Get(from);
  list_.Move(from, to);
  sink_->ItemMoved(from, to, s);
  if (OnChange) OnChange(nullptr);
}
void TItemStrings::Exchange(int a, int b) {
  if (a == b) return;
  // With a below b, two moves make the exchange. For a = 1 and b = 3 in w x y z, the first gives w
  // z x y; the old item a is now at 2, and moving it to 3 gives w z y x. For neighbours the second
  // move does nothing.
  if (a > b) std::swap(a, b);
  Move(b, a);
  Move(a + 1, b);
}
void TItemStrings::SetText(std::wstring_view text) {
  // Split in a plain list first and then taken over by Assign, so each line passes through the
  // control like an added item.
  TStringList l;
  l.SetText(text);
  Assign(l);
}
void TItemStrings::SetCommaText(std::wstring_view text) {
  TStringList l;
  l.SetCommaText(text);
  Assign(l);
}
void TItemStrings::Assign(const TStringList& other) {
  // Clears and then adds item by item, so OnChange fires for the clearing and again for each item.
  // With Sorted set, the items end up in sorted order and not in the order of the source.
  Clear();
  for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
}

// ---------------------------------------------------------------------------
TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(this), canvas_(std::make_unique<TControlCanvas>(this)) {
  width_ = 145;
  height_ = 21;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
}

void TCustomComboBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = L"COMBOBOX";
  p.WinClassName = L"TComboBox";
  // CBS_HASSTRINGS makes the combo box keep the strings even when the program draws the items.
  p.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  switch (style_) {
    case csDropDown: p.Style |= CBS_DROPDOWN; break;
    case csSimple: p.Style |= CBS_SIMPLE; break;
    case csDropDownList: p.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  if (items_.Sorted) p.Style |= CBS_SORT;
  // The drop-down list's height comes from the window height.
  if (style_ != csSimple) p.Height = std::max(height_, 1) + 8 * 20;
}

void TCustomComboBox::CreateHandleDone() {
  // CB_INSERTSTRING puts each string at the given index even in a sorted combo box, which keeps
  // the window's indexes equal to those of items_.
  for (int i = 0; i < items_.Count(); ++i)
    SendMessageW(handle_, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(items_.Get(i).c_str()));
  if (itemHeight_ > 0) SendMessageW(handle_, CB_SETITEMHEIGHT, 0, itemHeight_);
  SendMessageW(handle_, CB_SETMINVISIBLE, DropDownCount, 0);
  // Selecting is possible only after the strings are in, and the text follows because selecting an
  // item would replace it.
  if (itemIndex_ >= 0) SendMessageW(handle_, CB_SETCURSEL, itemIndex_, 0);
  if (!text_.empty() && style_ == csDropDown) SetWindowTextW(handle_, text_.c_str());
}

void TCustomComboBox::DestroyWnd() {
  // The user's choice is known to the window alone, so it is saved before the window goes.
  if (handle_) itemIndex_ = ItemIndex();
  TWinControl::DestroyWnd();
}

int TCustomComboBox::ItemIndex() {
  if (!handle_) return itemIndex_;
  return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}
void TCustomComboBox::SetItemIndex(int v) {
  itemIndex_ = v;
  if (handle_) SendMessageW(handle_, CB_SETCURSEL, v, 0);
}
void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  RecreateWnd();
}
int TCustomComboBox::ItemHeight() {
  if (handle_) return static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}
void TCustomComboBox::SetItemHeight(int v) {
  itemHeight_ = v;
  if (handle_) {
    SendMessageW(handle_, CB_SETITEMHEIGHT, 0, v);
    // Index -1 stands for the selection field, which has a height apart from that of the list
    // rows.
    SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), v);
  }
}
bool TCustomComboBox::DroppedDown() { return handle_ && SendMessageW(handle_, CB_GETDROPPEDSTATE, 0, 0); }
void TCustomComboBox::SetDroppedDown(bool v) { SendMessageW(Handle(), CB_SHOWDROPDOWN, v, 0); }

void TCustomComboBox::ItemInserted(int index, const String& s) {
  if (handle_) SendMessageW(handle_, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(s.c_str()));
}
void TCustomComboBox::ItemDeleted(int index) {
  if (handle_) SendMessageW(handle_, CB_DELETESTRING, index, 0);
}
void TCustomComboBox::ItemsCleared() {
  // An index into the old items must not be replayed into a later window.
  itemIndex_ = -1;
  if (handle_) SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}
void TCustomComboBox::Select() {
  // Without an OnSelect handler, a choice from the list is reported as a change.
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  // The background is filled with the brush already set for the item's state. The index is -1 when
  // the selection field has nothing to show, and then the background is all that is drawn.
  canvas_->FillRect(rect);
  if (index >= 0 && index < items_.Count()) canvas_->TextOut(rect.left + 2, rect.top, items_.Get(index));
}

void TCustomComboBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomComboBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      switch (HIWORD(m.WParam)) {
        case CBN_SELCHANGE:
          // At this notification the edit part still holds the old text, so the new one is taken
          // from the list; the handlers called next then find it in text_.
          text_ = ItemIndex() >= 0 && ItemIndex() < items_.Count() ? items_.Get(ItemIndex()) : String();
          Click();
          Select();
          break;
        case CBN_EDITCHANGE: Change(); break;
        case CBN_DROPDOWN:
          if (OnDropDown) OnDropDown(this);
          break;
        case CBN_CLOSEUP:
          if (OnCloseUp) OnCloseUp(this);
          break;
      }
      return;
    case CN_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      const TOwnerDrawState st = OwnerDrawStateOf(d->itemState);
      PaintOwnerDrawItem(canvas_.get(), font_, color_, d, st,
                         [&] { DrawItem(static_cast<int>(d->itemID), d->rcItem, st); });
      m.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      // A height set by the program goes before the system's proposal; with variable heights the
      // result is only the starting value that OnMeasureItem may change.
      int h = itemHeight_ > 0 ? itemHeight_ : static_cast<int>(mi->itemHeight);
      if (style_ == csOwnerDrawVariable) MeasureItem(static_cast<int>(mi->itemID), h);
      mi->itemHeight = h;
      m.Result = 1;
      return;
    }
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(this), canvas_(std::make_unique<TControlCanvas>(this)) {
  width_ = 121;
  height_ = 97;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
}

void TCustomListBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = L"LISTBOX";
  p.WinClassName = L"TListBox";
  // LBS_NOTIFY is needed for the selection and double-click notifications that WndProc turns into
  // Click and DblClick.
  p.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
  p.ExStyle |= WS_EX_CLIENTEDGE;
  if (style_ == lbOwnerDrawFixed) p.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == lbOwnerDrawVariable) p.Style |= LBS_OWNERDRAWVARIABLE;
  if (multiSelect_) p.Style |= LBS_EXTENDEDSEL;
  if (items_.Sorted) p.Style |= LBS_SORT;
}

void TCustomListBox::CreateHandleDone() {
  if (itemHeight_ > 0) SendMessageW(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
  for (int i = 0; i < items_.Count(); ++i)
    SendMessageW(handle_, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(items_.Get(i).c_str()));
  // Goes through SetItemIndex, which handles both selection modes; the strings have to be in by
  // then.
  if (itemIndex_ >= 0) SetItemIndex(itemIndex_);
}

void TCustomListBox::DestroyWnd() {
  if (handle_) itemIndex_ = ItemIndex();
  TWinControl::DestroyWnd();
}

int TCustomListBox::ItemIndex() {
  if (!handle_) return itemIndex_;
  // With several items selected there is no single current one, so the item with the caret stands
  // for it.
  if (multiSelect_) return static_cast<int>(SendMessageW(handle_, LB_GETCARETINDEX, 0, 0));
  return static_cast<int>(SendMessageW(handle_, LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int v) {
  itemIndex_ = v;
  if (!handle_) return;
  if (multiSelect_) {
    // An index of -1 here means every item: the old selection is cleared before the one item is
    // selected.
    SendMessageW(handle_, LB_SETSEL, FALSE, -1);
    if (v >= 0) SendMessageW(handle_, LB_SETSEL, TRUE, v);
    SendMessageW(handle_, LB_SETCARETINDEX, v, 0);
  } else {
    SendMessageW(handle_, LB_SETCURSEL, v, 0);
  }
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  RecreateWnd();
}
void TCustomListBox::SetMultiSelect(bool v) {
  if (v == multiSelect_) return;
  multiSelect_ = v;
  // The selection mode is a creation style, so the window is made anew.
  RecreateWnd();
}
bool TCustomListBox::Selected(int index) {
  // Before the window exists only the kept index is known, so at most one item counts as selected.
  if (!handle_) return index == itemIndex_;
  // An invalid index returns a negative value, which must not count as selected.
  return SendMessageW(handle_, LB_GETSEL, index, 0) > 0;
}
void TCustomListBox::SetSelected(int index, bool v) {
  // Without multiple selection, deselecting matters only for the current item; for another index
  // nothing happens.
  if (multiSelect_)
    SendMessageW(Handle(), LB_SETSEL, v, index);
  else if (v)
    SetItemIndex(index);
  else if (ItemIndex() == index)
    SetItemIndex(-1);
}
int TCustomListBox::ItemHeight() {
  if (handle_) return static_cast<int>(SendMessageW(handle_, LB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}
void TCustomListBox::SetItemHeight(int v) {
  itemHeight_ = v;
  if (handle_) {
    SendMessageW(handle_, LB_SETITEMHEIGHT, 0, v);
    InvalidateRect(handle_, nullptr, TRUE);
  }
}
int TCustomListBox::TopIndex() { return static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)); }
void TCustomListBox::SetTopIndex(int v) { SendMessageW(Handle(), LB_SETTOPINDEX, v, 0); }

int TCustomListBox::ItemAtPos(POINT p, bool existing) {
  RECT cr = ClientRect();
  // A point outside the client area hits nothing. With existing false the answer is the item
  // count, the position after the last item, which suits inserting.
  if (!PtInRect(&cr, p)) return existing ? -1 : Count();
  int count = items_.Count();
  // Starts at the first visible row and stops below the client area, so rows that are scrolled
  // away are not asked for.
  for (int i = TopIndex(); i < count; ++i) {
    RECT r = ItemRect(i);
    if (r.top > cr.bottom) break;
    if (PtInRect(&r, p)) return i;
  }
  return existing ? -1 : count;
}

RECT TCustomListBox::ItemRect(int index) {
  RECT r{};
  if (index >= 0 && index < items_.Count()) {
    SendMessageW(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  } else {
    // For an index outside the list, the row just after the last item: with 10 items, the top one
    // at 4 and a height of 16, it spans 96 to 112.
    int h = ItemHeight();
    int top = (items_.Count() - TopIndex()) * h;
    r = {0, top, ClientWidth(), top + h};
  }
  return r;
}

void TCustomListBox::ItemInserted(int index, const String& s) {
  if (handle_) SendMessageW(handle_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(s.c_str()));
}
void TCustomListBox::ItemDeleted(int index) {
  if (handle_) SendMessageW(handle_, LB_DELETESTRING, index, 0);
}
void TCustomListBox::ItemsCleared() {
  itemIndex_ = -1;
  if (handle_) SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
}

void TCustomListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  if (index >= 0 && index < items_.Count()) canvas_->TextOut(rect.left + 2, rect.top, items_.Get(index));
}

void TCustomListBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomListBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      // The notification comes from the user; setting ItemIndex from the program sends none, so it
      // fires no Click.
      if (HIWORD(m.WParam) == LBN_SELCHANGE) Click();
      if (HIWORD(m.WParam) == LBN_DBLCLK) DblClick();
      return;
    case CN_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      const TOwnerDrawState st = OwnerDrawStateOf(d->itemState);
      PaintOwnerDrawItem(canvas_.get(), font_, color_, d, st,
                         [&] { DrawItem(static_cast<int>(d->itemID), d->rcItem, st); });
      m.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      int h = itemHeight_ > 0 ? itemHeight_ : static_cast<int>(mi->itemHeight);
      if (style_ == lbOwnerDrawVariable) MeasureItem(static_cast<int>(mi->itemID), h);
      mi->itemHeight = h;
      m.Result = 1;
      return;
    }
    case WM_LBUTTONDBLCLK:
      // The list box reports the double click through LBN_DBLCLK.
      DefaultHandler(m);
      return;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) { style_ = lbOwnerDrawFixed; }

void TCheckListBox::CreateParams(TCreateParams& p) {
  TCustomListBox::CreateParams(p);
  p.WinClassName = L"TCheckListBox";
  // Even the standard style is owner-drawn here, or DrawItem would not be called and no boxes
  // would appear.
  if (style_ == lbStandard) p.Style |= LBS_OWNERDRAWFIXED;
}

// The width of the check column, used alike for drawing and for hit testing; the two must agree.
int TCheckListBox::CheckWidth() { return GetSystemMetrics(SM_CXMENUCHECK) + 2; }

bool TCheckListBox::Checked(int index) const {
  // An index out of range counts as unchecked, while SetChecked throws for it.
  return index >= 0 && index < static_cast<int>(checks_.size()) && checks_[index];
}

void TCheckListBox::SetChecked(int index, bool v) {
  if (index < 0 || index >= static_cast<int>(checks_.size())) throw EListError(L"List index out of bounds");
  if (checks_[index] == v) return;
  checks_[index] = v;
  if (handle_) {
    RECT r = ItemRect(index);
    // Only this row is repainted, and without erasing, since DrawItem covers the whole row.
    InvalidateRect(handle_, &r, FALSE);
  }
}

void TCheckListBox::ToggleAt(int index) {
  if (index < 0 || index >= static_cast<int>(checks_.size())) return;
  SetChecked(index, !checks_[index]);
  // OnClickCheck fires for the user's toggles only; SetChecked called by the program stays silent.
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::ItemInserted(int index, const String& s) {
  // checks_ runs parallel to the items, one entry per row, and is updated before the window so
  // that a repaint finds the right marks. A new item starts unchecked.
  checks_.insert(checks_.begin() + index, 0);
  TCustomListBox::ItemInserted(index, s);
}
void TCheckListBox::ItemDeleted(int index) {
  checks_.erase(checks_.begin() + index);
  TCustomListBox::ItemDeleted(index);
}
void TCheckListBox::ItemsCleared() {
  checks_.clear();
  TCustomListBox::ItemsCleared();
}
void TCheckListBox::ItemMoved(int from, int to, const String& s) {
  uint8_t c = checks_[from];
  checks_.erase(checks_.begin() + from);
  checks_.insert(checks_.begin() + to, c);
  // The base versions are called by name: the overrides here would change checks_ a second time,
  // and the mark would be lost on the way.
  TCustomListBox::ItemDeleted(from);
  TCustomListBox::ItemInserted(to, s);
}

void TCheckListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
  RECT box{rect.left + 1, rect.top, rect.left + CheckWidth() - 1, rect.bottom};
  // The box is the largest square that fits, less 2 pixels, centred in height. With a check width
  // of 17 and a row 16 high at 0, 0, box is 15 wide and side is 13, so cb spans 1, 1 to 14, 14.
  int side = std::min<int>(box.right - box.left, box.bottom - box.top) - 2;
  RECT cb{box.left, box.top + (box.bottom - box.top - side) / 2, box.left + side,
          box.top + (box.bottom - box.top - side) / 2 + side};
  // Erase the check area in the window colour, then draw the item.
  TBrush saved;
  // The brush holds the item's own background, perhaps the highlight, which the inherited drawing
  // still needs after the check column is filled.
  saved.Assign(*canvas_->Brush());
  canvas_->Brush()->SetColor(color_);
  canvas_->FillRect({rect.left, rect.top, rect.left + CheckWidth(), rect.bottom});
  canvas_->Brush()->Assign(saved);
  DrawFrameControl(canvas_->Handle(), &cb, DFC_BUTTON, DFCS_BUTTONCHECK | (enabled_ ? 0 : DFCS_INACTIVE));
  if (Checked(index)) {
    // The tick is drawn here: the system glyph font is not everywhere.
    TPen savedPen;
    savedPen.Assign(*canvas_->Pen());
    canvas_->Pen()->SetColor(enabled_ ? clWindowText : clGrayText);
    int l = cb.left + 3, t = cb.top + 3, w = cb.right - cb.left - 6, h = cb.bottom - cb.top - 6;
    // Two strokes one pixel apart make the tick thicker. For the box 1, 1 to 14, 14 the first runs
    // from 4, 7 through 6, 10 to 11, 4.
    for (int d = 0; d < 2; ++d) {
      canvas_->MoveTo(l, t + h / 2 + d);
      canvas_->LineTo(l + w / 3, t + h - 1 + d);
      canvas_->LineTo(l + w, t + d);
    }
    canvas_->Pen()->Assign(savedPen);
  }
  RECT textRect = rect;
  // The text starts after the check column, and a handler for OnDrawItem gets this narrower
  // rectangle too.
  textRect.left += CheckWidth();
  TCustomListBox::DrawItem(index, textRect, state);
}

void TCheckListBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      // The item is looked up before the base class handles the press, because that may scroll the
      // list and put another row under the mouse.
      int i = ItemAtPos(p, true);
      TCustomListBox::WndProc(m);
      // Only a press in the check column toggles. Double clicks come here as well, so two quick
      // presses toggle twice.
      if (i >= 0 && p.x < ItemRect(i).left + CheckWidth()) ToggleAt(i);
      return;
    }
    case WM_CHAR:
      if (m.WParam == L' ') {
        // Space toggles the current item and is not passed on to the list box; with no item
        // selected, ToggleAt ignores the -1.
        ToggleAt(ItemIndex());
        m.Result = 0;
        return;
      }
      break;
  }
  TCustomListBox::WndProc(m);
}
