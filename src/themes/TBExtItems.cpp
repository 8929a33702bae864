// The edit item: text rules, sizing, painting, in-place editing and the
// action link.
#include "themes/TBExtItems.h"

#include <algorithm>

#include "gui/CaptureLoop.h"
#include "gui/GdiGuards.h"
#include "rtl/SysUtils.h"
#include "themes/TBExtItemsSize.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBView.h"

namespace {

// Works on its own copy, in place and by length, so the number of characters stays the same.
String ConvertCase(String s, TEditCharCase c) {
  if (c == ecNormal || s.empty()) return s;
  if (c == ecUpperCase)
    CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  else
    CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

// Gives null both for no action and for an action of another class; callers need only the one
// test.
TTBEditAction* EditActionOf(TBasicAction* a) { return dynamic_cast<TTBEditAction*>(a); }

// Covers presses and double clicks, inside and outside the client area, but no releases: EditLoop
// ends on a press elsewhere, not on the release that follows the click which started it.
bool IsButtonMessage(UINT m) {
  switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// Alt with a keypad digit types a character: keep editing for those keys,
// whichever virtual key they arrive as (Num Lock off gives arrows). The
// layout's scan codes of the keypad digits, or the standard ones where the
// layout has none; the arrow keys of their own cluster share the codes but
// come extended.
bool IsNumpadScanCode(LPARAM lParam) {
  static constexpr UINT kStandard[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (lParam & (1 << 24)) return false;
  // Bits 16 to 23 hold the scan code, and the mask drops the flags above them. Alt with keypad 7
  // may come as 0x20470001: shifted it is 0x2047, masked 0x47, which is the standard code at index
  // 7.
  const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  if (scan == 0) return false;  // a synthesised key without a scan code is no keypad digit
  for (UINT i = 0; i < 10; ++i) {
    UINT code = MapVirtualKeyW(VK_NUMPAD0 + i, MAPVK_VK_TO_VSC);
    if (code == 0) code = kStandard[i];
    if (code == scan) return true;
  }
  return false;
}

// Takes screen coordinates, as MSG::pt has them. Child windows count, so a control built from
// several windows is treated as one.
bool IsOverControl(HWND control, POINT pt) {
  HWND w = WindowFromPoint(pt);
  return w && (w == control || IsChild(control, w));
}

}  // namespace

// ---------------------------------------------------------------------------
// The item.

TTBEditItem::TTBEditItem(TComponent* AOwner) : TTBCustomItem(AOwner) {}

void TTBEditItem::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // Going back to ecNormal does not bring the earlier casing back, since only the converted text
  // was kept.
  SetText(FText);  // converts the stored text
}

void TTBEditItem::SetEditCaption(const String& Value) {
  if (FEditCaption == Value) return;
  FEditCaption = Value;
  Change(true);
}

void TTBEditItem::SetEditOptions(TTBEditItemOptions Value) {
  if (FEditOptions == Value) return;
  FEditOptions = Value;
  Change(true);
}

void TTBEditItem::SetEditWidth(int Value) {
  if (FEditWidth == Value) return;
  FEditWidth = Value;
  Change(true);
}

void TTBEditItem::SetMaxLength(int Value) {
  if (FMaxLength == Value) return;
  FMaxLength = Value;
  // Passes false, as SetTextEx does, where caption, options and width pass true: those take part
  // in CalcSize or in the choice of the viewer class, while the length limit and the text do not.
  Change(false);
}

// DoTextChanging may rewrite the value before it is compared, so "abc" given to an upper-case item
// that holds "ABC" is no change and reports nothing. FText is already the new text when
// DoTextChanged runs.
void TTBEditItem::SetTextEx(String Value, int Reason) {
  DoTextChanging(FText, Value, Reason);
  if (Value == FText) return;
  FText = std::move(Value);
  Change(false);
  DoTextChanged(Reason);
}

// Without a handler every text is accepted. The handler edits NewText in place, and the callers
// store that edited string only when the answer is true.
bool TTBEditItem::DoAcceptText(String& NewText) {
  bool accept = true;
  if (FOnAcceptText) FOnAcceptText(this, NewText, accept);
  return accept;
}

// EditLoop calls this while the control exists but is still hidden, so a handler can adjust it
// before it is seen.
void TTBEditItem::DoBeginEdit(TTBEditItemViewer* Viewer) {
  if (OnBeginEdit) OnBeginEdit(this, Viewer, Viewer->EditControl());
}

// An override that does not call this loses the case conversion, since SetTextEx has no other
// place for it.
void TTBEditItem::DoTextChanging(const String&, String& NewText, int) { NewText = ConvertCase(NewText, FCharCase); }

namespace {
TTBEditItemActionLink* EditLinkOf(TTBCustomItemActionLink* l) { return dynamic_cast<TTBEditItemActionLink*>(l); }
}  // namespace

// This and the three tests below leave out a value that still matches the action's. Options and
// width are also left out at their defaults, 0 and 64; caption and text have no such test, so an
// unlinked empty one counts as stored.
bool TTBEditItem::IsEditCaptionStored() {
  auto* l = EditLinkOf(FActionLink);
  return !l || !l->IsEditCaptionLinked();
}
bool TTBEditItem::IsEditOptionsStored() {
  auto* l = EditLinkOf(FActionLink);
  return FEditOptions != 0 && (!l || !l->IsEditOptionsLinked());
}
bool TTBEditItem::IsEditWidthStored() {
  auto* l = EditLinkOf(FActionLink);
  return FEditWidth != 64 && (!l || !l->IsEditWidthLinked());
}
bool TTBEditItem::IsTextStored() {
  auto* l = EditLinkOf(FActionLink);
  return !l || !l->IsTextLinked();
}

// In a vertical view the item falls back to the plain viewer unless tboUseEditWhenVertical is set.
// Without a view the edit viewer is the answer.
TTBItemViewerClass TTBEditItem::GetItemViewerClass(TTBView* AView) {
  if ((FEditOptions & tboUseEditWhenVertical) || !AView || AView->Orientation() != tbvoVertical)
    return ItemViewerClassOf<TTBEditItemViewer>();
  return TTBCustomItem::GetItemViewerClass(AView);
}

// Compares the exact dynamic type, so a viewer of a derived class counts as wrong unless
// GetItemViewerClass names that class. This is what swaps viewers when the view's orientation or
// the edit options change.
bool TTBEditItem::NeedToRecreateViewer(TTBItemViewer* AViewer) {
  const TTBItemViewerClass c = GetItemViewerClass(AViewer->View());
  return !(c.Type && *c.Type == typeid(*AViewer));
}

// Only the item's current action is heard. With CheckDefaults a value is taken over only where the
// item still has its default, so a caption set on the item survives; without it the action's
// values overwrite the item's.
void TTBEditItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  TTBCustomItem::ActionChange(Sender, CheckDefaults);
  TTBEditAction* a = EditActionOf(dynamic_cast<TBasicAction*>(Sender));
  if (!a || a != Action()) return;
  if (!CheckDefaults || FEditCaption.empty()) SetEditCaption(a->EditCaption());
  if (!CheckDefaults || FEditOptions == 0) SetEditOptions(a->EditOptions());
  if (!CheckDefaults || FText.empty()) SetTextEx(a->Text(), tcrActionLink);
  if (!CheckDefaults || !FOnAcceptText) {
    FOnAcceptText = a->OnAcceptText();
    // Remembers whose handler this is, since two std::function objects cannot be compared;
    // IsOnAcceptTextLinked relies on it.
    FOnAcceptTextSource = a;
  }
}

TTBActionLinkClass TTBEditItem::GetActionLinkClass() { return ActionLinkClassOf<TTBEditItemActionLink>(); }

// ---------------------------------------------------------------------------
// The viewer.

TTBEditItem* TTBEditItemViewer::EditItem() const { return static_cast<TTBEditItem*>(FItem); }

int TTBEditItemViewer::MeasureEditCaption() {
  const String caption = StripAccelChars(EditItem()->EditCaption());
  const TScreenDC dc;
  // Declared after the DC, so the old font is selected back before the DC is released.
  const TSelectedObject selected(dc, FView && FView->GetFont() ? FView->GetFont()->Handle() : nullptr);
  return GetTextExtentX(dc, caption);
}

// Only collects the measurements; EditItemSize does the arithmetic. The caption is measured just
// for the menu style, because a toolbar shows the box alone.
void TTBEditItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  Canvas->SelectObjects();
  TEditItemSizeInput in;
  in.TextHeight = GetTextHeight(Canvas->Handle());
  in.EditWidth = EditItem()->EditWidth();
  in.ToolbarStyle = IsToolbarStyle();
  in.HasCaption = !EditItem()->EditCaption().empty();
  if (in.HasCaption && !in.ToolbarStyle)
    in.CaptionWidth = GetTextExtentX(Canvas->Handle(), StripAccelChars(EditItem()->EditCaption()));
  EditItemSize(in, AWidth, AHeight);
}

bool TTBEditItemViewer::CaptionShown() { return IsToolbarStyle() ? false : TTBItemViewer::CaptionShown(); }

int TTBEditItemViewer::GetAccRole() { return 42; }  // ROLE_SYSTEM_TEXT

bool TTBEditItemViewer::GetAccValue(String& Value) {
  Value = EditItem()->Text();
  return true;
}

String TTBEditItemViewer::GetCaptionText() { return EditItem()->EditCaption(); }

TTBEditControlClass TTBEditItemViewer::GetEditControlClass() { return EditControlClassOf<TEdit>(); }

void TTBEditItemViewer::GetEditControlBounds(TRect& R) {
  R = FBoundsRect;
  // Must agree with Paint, which also starts the box at the caption width plus 10. A caption 40
  // pixels wide puts the box 50 to the right: a caption cell of 46 and a gap of 4.
  if (!IsToolbarStyle() && !EditItem()->EditCaption().empty()) R.left += MeasureEditCaption() + 10;
}

void TTBEditItemViewer::GetCursor(const TPoint& Pt, HCURSOR& ACursor) {
  if (!FItem->Enabled()) return;
  TRect r;
  GetEditControlBounds(r);
  // Pt counts from the item's corner while the box is in view coordinates, so the box is shifted
  // first. With the item at 100 and the box at 150 it starts at 50, and at 52 once the border is
  // taken off.
  OffsetRect(&r, -FBoundsRect.left, -FBoundsRect.top);
  InflateRect(&r, -2, -2);
  if (PtInRect(&r, Pt)) ACursor = LoadCursorW(nullptr, IDC_IBEAM);
}

void TTBEditItemViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  if (IsPtInButtonPart(X, Y))
    MouseBeginEdit();
  else
    TTBItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
}

// A release over the box starts editing as well, so a button pressed elsewhere and let go here is
// enough.
void TTBEditItemViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  if (IsPtInButtonPart(X, Y))
    MouseBeginEdit();
  else
    TTBItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
}

// A click on a disabled item ends the modal state only in a top-level view that is no popup;
// inside a menu it does nothing.
void TTBEditItemViewer::MouseBeginEdit() {
  if (FItem->Enabled())
    Execute(true);
  else if (FView && !FView->ParentView() && !FView->IsPopup())
    FView->EndModal();
}

void TTBEditItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool,
                              bool UseDisabledShadow) {
  Canvas->SelectObjects();
  HDC dc = Canvas->Handle();
  TTBEditItem* item = EditItem();
  const bool enabled = item->Enabled();
  TRect r = ClientAreaRect;
  if (!IsToolbarStyle() && !item->EditCaption().empty()) {
    const String caption = StripAccelChars(item->EditCaption());
    const int w = GetTextExtentX(dc, caption);
    TRect cell = r;
    cell.right = cell.left + w + 6;
    if (IsSelected) Canvas->FillRect(cell);
    DrawItemCaption(Canvas, OffsetRectBy(cell, 3, 0), item->EditCaption(), UseDisabledShadow,
                    DT_SINGLELINE | DT_VCENTER);
    r = ClientAreaRect;
    r.left += w + 10;
  }
  if (IsSelected && enabled) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  // The box is built in one-pixel rings: edge, frame, fill, then the text inset. The text thus
  // starts 3 pixels in, the same inset EditLoop gives the control, which therefore covers the text
  // area exactly.
  InflateRect(&r, -1, -1);
  // Frame and fill swap colours with the state: an enabled box has a face-coloured frame around a
  // window-coloured field, a disabled one the reverse.
  HBRUSH frame = GetSysColorBrush(enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  FrameRect(dc, &r, frame);
  InflateRect(&r, -1, -1);
  FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  InflateRect(&r, -1, -1);
  if (!item->Text().empty()) {
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT t = r;
    // DT_NOPREFIX draws an "&" in the text as typed; only captions treat it as a marker.
    DrawTextW(dc, item->Text().c_str(), static_cast<int>(item->Text().size()), &t, DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
  }
}

// Enter sets accept and close, so the modal state ends and the result is true. Losing the focus
// sets close alone: it ends too, with false. Tab and Esc make EditLoop return false, and the menu
// stays open.
bool TTBEditItemViewer::DoExecute() {
  if (!FView) return false;
  FView->CloseChildPopups();
  if (EditLoop(FView->GetCaptureWnd())) {
    FView->EndModal();
    return (FEditControlStatus & esAccept) != 0;
  }
  return false;
}

// Runs while the control is alive. A veto leaves the item's text as it was, and the typed text is
// dropped.
void TTBEditItemViewer::AcceptEditText() {
  String s = FEditControl->GetText();
  if (EditItem()->DoAcceptText(s)) EditItem()->SetTextEx(s, tcrEditControl);
}

// Tab, Enter and Esc have character codes equal to their virtual keys, so the VK_ names fit
// WM_CHAR. They are swallowed here, and the changed status is what stops the loop in EditLoop;
// everything else goes to the control's own procedure.
void TTBEditItemViewer::EditWndProc(TMessage& Message) {
  if (!FEditControl) return;
  if (Message.Msg == WM_CHAR) {
    switch (Message.WParam) {
      case VK_TAB:
        FEditControlStatus = esAccept;
        AcceptEditText();
        return;
      case VK_RETURN:
        FEditControlStatus = esAccept | esClose;
        AcceptEditText();
        return;
      case VK_ESCAPE:
        FEditControlStatus = 0;
        return;
      default:
        break;
    }
  }
  FEditOldWindowProc(Message);
  if (Message.Msg == WM_KILLFOCUS) {
    if (FView) FView->CancelMode();
    // Overwrites the whole status, so a lost focus closes without accepting.
    FEditControlStatus = esClose;
  }
}

// Creates the control, runs the nested loop, destroys the control, and only then applies the text
// and restores focus, capture and selection. FView must be set, which DoExecute checks. CapHandle
// is the window that holds the capture for the menu, and may be null.
bool TTBEditItemViewer::EditLoop(HWND CapHandle) {
  TRect r;
  GetEditControlBounds(r);
  if (IsRectEmpty(&r)) return false;
  TTBEditItem* item = EditItem();
  HWND activeWnd = GetActiveWindow();
  const HWND focusWnd = GetFocus();
  InflateRect(&r, -3, -3);

  String s;
  {
    TEdit* edit = GetEditControlClass().Create(nullptr);
    FEditControl = edit;
    // Whatever happens while editing, the control goes and its text is kept.
    struct TFreeControl {
      TTBEditItemViewer* self;
      TEdit* edit;
      String& text;
      ~TFreeControl() {
        // The order matters: the text is read while the control still exists, and the old
        // procedure is back before the delete, so the focus loss caused by destroying the window
        // cannot reach EditWndProc and turn a Tab's esAccept into esClose.
        text = edit->GetText();
        edit->WindowProc = self->FEditOldWindowProc;
        self->FEditControl = nullptr;
        delete edit;
      }
    } freeControl{this, edit, s};
    FEditOldWindowProc = edit->WindowProc;

    edit->SetName(Format(L"%s_edit_control_%p", {String(L"TTBEditItemViewer"), static_cast<const void*>(edit)}));
    edit->SetVisible(false);
    edit->BorderStyleSingle = false;
    if (FView && FView->GetFont()) edit->Font()->Assign(*FView->GetFont());
    edit->SetText(item->Text());
    edit->SetMaxLength(item->MaxLength());
    edit->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Hooked before HandleNeeded, so messages from the window's creation onwards already pass
    // through EditWndProc.
    edit->WindowProc = [this](TMessage& m) { EditWndProc(m); };
    edit->SetParentWindow(FView->Window()->Handle());
    edit->HandleNeeded();
    if (item->CharCase() != ecNormal) {
      const LONG_PTR style = GetWindowLongPtrW(edit->Handle(), GWL_STYLE);
      // Clears both case bits before setting one, so typed characters appear converted at once
      // instead of only when the text is stored.
      SetWindowLongPtrW(edit->Handle(), GWL_STYLE,
                        (style & ~(ES_UPPERCASE | ES_LOWERCASE)) |
                            (item->CharCase() == ecUpperCase ? ES_UPPERCASE : ES_LOWERCASE));
    }
    edit->SelectAll();
    item->DoBeginEdit(this);
    edit->SetVisible(true);
    edit->SetFocus();
    // If focusing the control moved the activation, the former window is told to keep its title
    // bar drawn as active. Otherwise activeWnd becomes null, which means nothing has to be redrawn
    // at the end.
    if (GetActiveWindow() != activeWnd)
      SendMessageW(activeWnd, WM_NCACTIVATE, TRUE, 0);
    else
      activeWnd = nullptr;

    // Set after the focus has been given, so a status left by the previous edit or by the setup
    // cannot stop the loop at once.
    FEditControlStatus = esKeepLooping;
    const HWND editWnd = edit->Handle();
    TCaptureLoopPolicy policy;
    policy.Translate = true;
    // Besides a changed status, the loop stops when the view ends its modal state, the focus is
    // elsewhere or a handler has disabled the item. In these cases the status can still be
    // esKeepLooping, which matters for the extended accept below.
    policy.While = [&] {
      return FEditControlStatus == esKeepLooping && !FView->IsModalEnding() && GetFocus() == editWnd &&
             item->Enabled();
    };
    // A press elsewhere and the keys that close the edit stay queued for the
    // menu's loop.
    policy.Look = [&](const MSG& msg) {
      switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: {
          const bool over = IsOverControl(editWnd, msg.pt);
          // Over the control the menu's capture is released so that the control gets the mouse for
          // itself; outside it is taken back, but only if no window holds it. A selection dragged
          // out of the control keeps its own capture.
          if (CapHandle && GetCapture() == CapHandle && over)
            ReleaseCapture();
          else if (!GetCapture() && !over && CapHandle)
            ::SetCapture(CapHandle);
          // Windows sends no WM_SETCURSOR while the mouse is captured, so the arrow has to be set
          // by hand.
          if (CapHandle && GetCapture() == CapHandle) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
          return TCaptureStep::Dispatch;
        }
        case WM_SYSKEYDOWN:
          if (msg.wParam != VK_MENU && msg.wParam != VK_SHIFT && msg.wParam != 25 && !IsNumpadScanCode(msg.lParam)) {
            FEditControlStatus = esClose;
            return TCaptureStep::End;
          }
          return TCaptureStep::Dispatch;
        case WM_SYSKEYUP:
          if (msg.wParam == VK_MENU) {
            FEditControlStatus = esClose;
            return TCaptureStep::End;
          }
          return TCaptureStep::Dispatch;
        default:
          // A press outside the control ends the loop and leaves the status at esKeepLooping; it
          // is neither an accept nor a close.
          return IsButtonMessage(msg.message) && msg.hwnd != editWnd ? TCaptureStep::End : TCaptureStep::Dispatch;
      }
    };
    RunCaptureLoop(
        editWnd,
        [&](const MSG& msg) {
          // The view's own window, holding the capture, takes no mouse
          // messages meanwhile.
          const bool toCapture =
              msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEHWHEEL && CapHandle && msg.hwnd == CapHandle;
          return toCapture ? TCaptureStep::Skip : TCaptureStep::Dispatch;
        },
        policy);
    // Characters typed meanwhile must not reach the menu loop.
    RemoveMessages(WM_CHAR, WM_DEADCHAR);
    RemoveMessages(WM_SYSCHAR, WM_SYSDEADCHAR);
  }

  // Reached with this status after a click elsewhere, for example. Enter and Tab have already
  // offered their text in EditWndProc, so the handler is not asked twice. The control is gone by
  // now, and s holds the text saved from it.
  if (FEditControlStatus == esKeepLooping && item->ExtendedAccept() && item->DoAcceptText(s))
    item->SetTextEx(s, tcrEditControl);
  if (FView->Window() && FView->Window()->HandleAllocated()) UpdateWindow(FView->Window()->Handle());
  // No active window means that another application has come to the front; focus and capture are
  // then left alone. The old focus window may have been destroyed during the edit, hence IsWindow.
  if (GetActiveWindow()) {
    if (focusWnd && IsWindow(focusWnd)) ::SetFocus(focusWnd);
    if (!GetCapture() && CapHandle) ::SetCapture(CapHandle);
  }
  if (activeWnd) SendMessageW(activeWnd, WM_NCACTIVATE, GetActiveWindow() == activeWnd, 0);
  if (dynamic_cast<TTBPopupWindow*>(FView->Window()))
    SetWindowPos(FView->Window()->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  FView->NotifyFocusEvent();
  const bool close = (FEditControlStatus & esClose) != 0;
  // Only Tab gives accept without close. It moves the selection to the next item, or back with
  // Shift, provided the menu has its capture again.
  if (!close && CapHandle && GetCapture() == CapHandle && (FEditControlStatus & esAccept)) {
    const bool back = GetKeyState(VK_SHIFT) < 0;
    FView->SetSelected(FView->NextSelectable(FView->Selected(), !back));
  }
  return close;
}

// ---------------------------------------------------------------------------
// The action link and the action.

void TTBEditItemActionLink::AssignClient(TObject* AClient) { TTBCustomItemActionLink::AssignClient(AClient); }

TTBEditItem* TTBEditItemActionLink::EditClient() const { return dynamic_cast<TTBEditItem*>(FClient); }

// Linked means that the item still has the action's current value. An item changed on its own no
// longer matches, and the setters below then leave it alone.
bool TTBEditItemActionLink::IsEditCaptionLinked() {
  TTBEditAction* a = EditActionOf(FAction);
  return a && EditClient() && EditClient()->FEditCaption == a->EditCaption();
}
bool TTBEditItemActionLink::IsEditOptionsLinked() {
  TTBEditAction* a = EditActionOf(FAction);
  return a && EditClient() && EditClient()->FEditOptions == a->EditOptions();
}
bool TTBEditItemActionLink::IsEditWidthLinked() {
  TTBEditAction* a = EditActionOf(FAction);
  return a && EditClient() && EditClient()->FEditWidth == a->EditWidth();
}
bool TTBEditItemActionLink::IsOnAcceptTextLinked() {
  TTBEditAction* a = EditActionOf(FAction);
  TTBEditItem* c = EditClient();
  if (!a || !c) return false;
  // Two empty handlers count as equal. Otherwise the recorded source decides, and a handler set
  // directly on the item has none, so it is never replaced by the action's.
  if (!c->FOnAcceptText && !a->OnAcceptText()) return true;
  return c->FOnAcceptTextSource == a;
}
bool TTBEditItemActionLink::IsTextLinked() {
  TTBEditAction* a = EditActionOf(FAction);
  return a && EditClient() && EditClient()->FText == a->Text();
}
void TTBEditItemActionLink::SetEditCaption(const String& Value) {
  if (IsEditCaptionLinked()) EditClient()->SetEditCaption(Value);
}
void TTBEditItemActionLink::SetEditOptions(TTBEditItemOptions Value) {
  if (IsEditOptionsLinked()) EditClient()->SetEditOptions(Value);
}
void TTBEditItemActionLink::SetEditWidth(int Value) {
  if (IsEditWidthLinked()) EditClient()->SetEditWidth(Value);
}
void TTBEditItemActionLink::SetOnAcceptText(const TTBAcceptTextEvent& Value) {
  if (!IsOnAcceptTextLinked()) return;
  // Written to the fields directly, because the item's own setter would clear the source and break
  // the link.
  EditClient()->FOnAcceptText = Value;
  EditClient()->FOnAcceptTextSource = FAction;
}
void TTBEditItemActionLink::SetText(const String& Value) {
  if (IsTextLinked()) EditClient()->SetTextEx(Value, tcrActionLink);
}

TTBEditAction::TTBEditAction(TComponent* AOwner) : TAction(AOwner) { DisableIfNoHandler = false; }

template <class F>
void TTBEditAction::ForEachEditLink(F f) {
  // Walks a copy, so a link added or removed while an item is being updated does not invalidate
  // the iteration. Links of other classes are passed over.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(Links()))
    if (auto* e = dynamic_cast<TTBEditItemActionLink*>(l)) f(e);
}

void TTBEditAction::SetEditCaption(const String& Value) {
  if (Value == FEditCaption) return;
  // The links must be told before the field changes, because each compares its item with the
  // action's old value. If action and item both hold "Find", setting "Go" finds them equal and
  // updates the item; with the field set first, "Find" against "Go" would look unlinked. The other
  // setters keep this order too.
  ForEachEditLink([&](TTBEditItemActionLink* l) { l->SetEditCaption(Value); });
  FEditCaption = Value;
  Change();
}
void TTBEditAction::SetEditOptions(TTBEditItemOptions Value) {
  if (Value == FEditOptions) return;
  ForEachEditLink([&](TTBEditItemActionLink* l) { l->SetEditOptions(Value); });
  FEditOptions = Value;
  Change();
}
void TTBEditAction::SetEditWidth(int Value) {
  if (Value == FEditWidth) return;
  ForEachEditLink([&](TTBEditItemActionLink* l) { l->SetEditWidth(Value); });
  FEditWidth = Value;
  Change();
}
void TTBEditAction::SetOnAcceptText(const TTBAcceptTextEvent& Value) {
  ForEachEditLink([&](TTBEditItemActionLink* l) { l->SetOnAcceptText(Value); });
  FOnAcceptText = Value;
  Change();
}
void TTBEditAction::SetText(const String& Value) {
  if (Value == FText) return;
  // A text the user has typed breaks the match: with "a" in the action and "b" in the item,
  // setting "c" makes this walk skip the item.
  ForEachEditLink([&](TTBEditItemActionLink* l) { l->SetText(Value); });
  FText = Value;
  Change();
}
