// The spin edit item: value, text and properties over the portable number
// rules; its viewer's buttons, auto-repeat and keys.
#include "themes/TBTSpinEdit.h"

#include <algorithm>

#include "themes/TBTSpinEditStrings.h"
#include "toolbar/TBView.h"

// ---------------------------------------------------------------------------
// The item.

TTBTCustomSpinEditItem::TTBTCustomSpinEditItem(TComponent* AOwner) : TTBTEditItem(AOwner) {
  FAlignment = taRightJustify;
  // Agrees with the initial last good value of 0, so setting 0 on a fresh item reports no change.
  FText = L"0";
}

// Built afresh for each conversion, so a changed property or system separator counts from the next
// call on.
TSpinFormat TTBTCustomSpinEditItem::SpinFormat() const {
  TSpinFormat f;
  f.ValueType = FValueType;
  f.Decimal = FDecimal;
  f.Prefix = FPrefix;
  f.Postfix = FPostfix;
  f.SpaceAfterPrefix = FSpaceAfterPrefix;
  f.SpaceBeforePostfix = FSpaceBeforePostfix;
  f.MinValue = FMinValue;
  f.MaxValue = FMaxValue;
  f.DecimalSeparator = FormatSettings.DecimalSeparator;
  return f;
}

String TTBTCustomSpinEditItem::ValueToText(double V) {
  const TSpinFormat f = SpinFormat();
  String text = SpinValueToText(V, f);
  // The handler gets the clamped number and the finished text, which it may replace.
  DoValueToText(ClampSpinValue(V, f), text);
  return text;
}

// An OnTextToValue handler goes first and its number stands if it claims the text; otherwise the
// portable rules parse it, calling DoConvert through the lambda so that OnConvert can change the
// number or refuse it.
bool TTBTCustomSpinEditItem::TextToValue(const String& AText, double& AValue) {
  AValue = 0;
  if (DoTextToValue(AText, AValue)) return true;
  return SpinTextToValue(AText, FValueType, FormatSettings.DecimalSeparator,
                         [this](const String& p, const String& q, double& v) { return DoConvert(p, q, v); },
                         AValue);
}

// Parsed from the text on each call, so the result follows the current value type and handlers.
double TTBTCustomSpinEditItem::Value() {
  double v;
  return TextToValue(Text(), v) ? v : FLastGoodValue;
}

void TTBTCustomSpinEditItem::SetValueEx(double V, int Reason) {
  SetTextEx(ValueToText(V), Reason);
  // The text is already set and the new value stored before the report, so a handler sees both,
  // and setting the same value again from inside it reports nothing.
  if (FLastGoodValue != V) {
    FLastGoodValue = V;
    DoValueChange(V);
  }
}

void TTBTCustomSpinEditItem::Step(int Direction) {
  const double old = Value();
  double v = SpinStep(old, FIncrement, FSnap, Direction);
  // The new value goes by reference: an OnStep handler can replace it before it is shown.
  DoStep(Direction, old, v);
  SetValueEx(v, tcrSpinStep);
}

void TTBTCustomSpinEditItem::SetDecimal(int Value) {
  // Clamped before the comparison, so 12 counts as 10 and does nothing when 10 is already set.
  Value = std::clamp(Value, 0, 10);
  if (Value == FDecimal) return;
  FDecimal = Value;
  // The parameter hides the method of the same name, hence this->. Setting the value again
  // rewrites the text in the new format.
  SetValueEx(this->Value(), tcrSpinValue);
}

void TTBTCustomSpinEditItem::SetIncrement(double Value) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(Value > 0)) throw EPropertyError(LoadStr(SSpinIncrementNotPositive));
  FIncrement = Value;
}

void TTBTCustomSpinEditItem::SetPrefix(const String& Value) {
  if (Value == FPrefix) return;
  // Checked before the assignment, so a refused prefix leaves the old one and the text as they
  // were.
  if (!IsValidSpinAffix(Value)) throw EPropertyError(LoadStr(SSpinInvalidPrefix));
  FPrefix = Value;
  SetValueEx(this->Value(), tcrSpinValue);
}

void TTBTCustomSpinEditItem::SetPostfix(const String& Value) {
  if (Value == FPostfix) return;
  if (!IsValidSpinAffix(Value)) throw EPropertyError(LoadStr(SSpinInvalidPostfix));
  FPostfix = Value;
  SetValueEx(this->Value(), tcrSpinValue);
}

void TTBTCustomSpinEditItem::SetSpaceAfterPrefix(bool Value) {
  FSpaceAfterPrefix = Value;
  SetValueEx(this->Value(), tcrSpinValue);
}

void TTBTCustomSpinEditItem::SetSpaceBeforePostfix(bool Value) {
  FSpaceBeforePostfix = Value;
  SetValueEx(this->Value(), tcrSpinValue);
}

void TTBTCustomSpinEditItem::SetValueType(TSEValueType Value) {
  if (Value == FValueType) return;
  // Read before the type changes, because the text is parsed by the current type: an integer text
  // of 10 read as hexadecimal would mean 16.
  const double v = this->Value();
  FValueType = Value;
  // Whole-number types need a whole increment of at least 1: 2.5 rounds to 2, while 0.25 rounds to
  // 0 and is raised to 1.
  if (Value == evtInteger || Value == evtHex)
    FIncrement = std::max(static_cast<double>(RoundSpinValue(FIncrement)), 1.0);
  SetValueEx(v, tcrSpinValue);
}

TTBItemViewerClass TTBTCustomSpinEditItem::GetItemViewerClass(TTBView* AView) {
  // The base class decides whether this view shows an edit box; only then is the spin viewer used.
  if (TTBEditItem::GetItemViewerClass(AView) == ItemViewerClassOf<TTBEditItemViewer>())
    return ItemViewerClassOf<TTBTSpinEditViewer>();
  return ItemViewerClassOf<TTBTItemViewer>();
}

// Accepted text is rewritten in the item's own format; refused text is left as typed.
bool TTBTCustomSpinEditItem::DoAcceptText(String& NewText) {
  double v;
  if (!TextToValue(NewText, v)) return false;
  NewText = ValueToText(v);
  return true;
}

void TTBTCustomSpinEditItem::DoTextChanged(int Reason) {
  // Typing reported its changes; an accepted number is set again so that a
  // changed value is reported.
  if (Reason == tcrEditControl) SetValueEx(Value(), tcrSpinValue);
}

bool TTBTCustomSpinEditItem::DoConvert(const String& APrefix, const String& APostfix, double& AValue) {
  // Without a handler the parsed number stands. DoTextToValue starts from false instead, so that
  // without a handler the built-in parsing runs.
  bool canConvert = true;
  if (OnConvert) OnConvert(this, APrefix, APostfix, AValue, canConvert);
  return canConvert;
}

void TTBTCustomSpinEditItem::DoStep(int Step, double OldValue, double& NewValue) {
  if (OnStep) OnStep(this, Step, OldValue, NewValue);
}

bool TTBTCustomSpinEditItem::DoTextToValue(const String& AText, double& AValue) {
  bool canConvert = false;
  if (OnTextToValue) OnTextToValue(this, AText, AValue, canConvert);
  return canConvert;
}

void TTBTCustomSpinEditItem::DoValueChange(double AValue) {
  if (OnValueChange) OnValueChange(this, AValue);
}

void TTBTCustomSpinEditItem::DoValueToText(double AValue, String& NewText) {
  if (OnValueToText) OnValueToText(this, AValue, NewText);
}

// ---------------------------------------------------------------------------
// The viewer.

TTBTSpinEditViewer::~TTBTSpinEditViewer() { FreeTimer(); }

// Null when the viewer's item is of another class, so callers check before stepping.
TTBTCustomSpinEditItem* TTBTSpinEditViewer::SpinItem() const {
  return dynamic_cast<TTBTCustomSpinEditItem*>(FItem);
}

// Width of the button strip at the right end; painting, hit testing and presses all rely on this
// one value.
int TTBTSpinEditViewer::GetIndentAfter() {
  if (IsToolbarStyle()) return (ActiveTheme ? ActiveTheme->EditBtnWidth() : 14) + 2;
  return GetSystemMetrics(SM_CXMENUCHECK) + 2;
}

void TTBTSpinEditViewer::GetEditInfo(TTBTEditInfo& EditInfo, const TTBTItemInfo& ItemInfo) {
  TTBTEditItemViewer::GetEditInfo(EditInfo, ItemInfo);
  EditInfo.RightBtnInfo.ButtonType = ebtSpin;
  int state = 0;
  if (!ItemInfo.Enabled) state |= ebfDisabled;
  if (ItemInfo.HoverKind == hkMouseHover) state |= ebfHot;
  // The up button uses the plain pressed bit and the down button its own: a hovered item with down
  // held gives 2 + 8 = 10.
  if (FBtnState == ebsUp) state |= ebfPressed;
  if (FBtnState == ebsDown) state |= ebfDownPressed;
  EditInfo.RightBtnInfo.ButtonState = state;
}

// True left of the spin buttons, not on them. X counts from the item's left edge: at width 100 and
// indent 16, 50 gives true and 90 false.
bool TTBTSpinEditViewer::IsPtInButtonPart(int X, int) {
  return X <= FBoundsRect.right - FBoundsRect.left - GetIndentAfter();
}

void TTBTSpinEditViewer::FreeTimer() {
  delete FBtnTimer;
  FBtnTimer = nullptr;
}

void TTBTSpinEditViewer::InvalidateButtons() {
  if (!FShow || IsRectEmpty(&FBoundsRect) || !FView || !FView->Window() || !FView->Window()->HandleAllocated())
    return;
  RECT r = FBoundsRect;
  r.left = r.right - GetIndentAfter();
  InvalidateRect(FView->Window()->Handle(), &r, FALSE);
  State |= tbvsInvalidated;
}

void TTBTSpinEditViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  TTBTCustomSpinEditItem* item = SpinItem();
  if (!item) {
    TTBTEditItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
    return;
  }
  if (!FItem->Enabled()) return;
  FBtnState = ebsNone;
  const int width = FBoundsRect.right - FBoundsRect.left, height = FBoundsRect.bottom - FBoundsRect.top;
  if (X >= width - GetIndentAfter()) {
    // At height 21 the half is 10, so rows 0 to 9 step up and the rest down.
    const bool up = Y < height / 2;
    FBtnState = up ? ebsUp : ebsDown;
    item->Step(up ? 1 : -1);
    if (!FBtnTimer) {
      FBtnTimer = new TTimer(nullptr);
      FBtnTimer->OnTimer = [this](TObject* s) { BtnTimerTimer(s); };
    }
    // Set on each press, since a timer that has already ticked is left at the shorter interval.
    FBtnTimer->SetInterval(kSpinFirstRepeat);
    FBtnTimer->SetEnabled(true);
  }
  if (FBtnState != ebsNone) {
    InvalidateButtons();
    TTBTEditItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
    // With the capture held, a release outside the item still arrives and ends the repeat.
    if (FView) FView->SetCapture();
  } else {
    TTBTEditItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
  }
}

void TTBTSpinEditViewer::BtnTimerTimer(TObject*) {
  TTBTCustomSpinEditItem* item = SpinItem();
  // A button held for one second steps at about 0, 400, 500 and so on to 1000 ms, eight steps in
  // all.
  FBtnTimer->SetInterval(kSpinNextRepeat);
  if (FBtnState == ebsNone || !item) {
    // Freed with the viewer or the next press: a timer cannot free itself
    // inside its own notice.
    FBtnTimer->SetEnabled(false);
    return;
  }
  item->Step(FBtnState == ebsUp ? 1 : -1);
}

void TTBTSpinEditViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  if (FBtnState != ebsNone) {
    // Cleared before the base class runs, so a loss of capture during its handling finds nothing
    // left to release.
    FBtnState = ebsNone;
    FreeTimer();
    InvalidateButtons();
  }
  TTBTEditItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
}

void TTBTSpinEditViewer::LosingCapture() {
  FreeTimer();
  // A button left pressed without a mouse to release it would stay drawn so.
  if (FBtnState != ebsNone) {
    FBtnState = ebsNone;
    InvalidateButtons();
  }
  TTBTEditItemViewer::LosingCapture();
}

bool TTBTSpinEditViewer::HandleEditMessage(TMessage& Message) {
  TTBTCustomSpinEditItem* item = SpinItem();
  TEdit* edit = EditControl();
  if (item && edit) {
    // Tab and Return commit the typed text, or restore the last good value if it is no number,
    // then still go on to the base class.
    if (Message.Msg == WM_CHAR && (Message.WParam == VK_TAB || Message.WParam == VK_RETURN)) {
      double v;
      if (!item->TextToValue(edit->GetText(), v)) v = item->LastGoodValue();
      item->SetValue(v);
      edit->SetText(item->Text());
    } else if (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_UP || Message.WParam == VK_DOWN)) {
      item->Step(Message.WParam == VK_UP ? 1 : -1);
      edit->SetText(item->Text());
      // Selected so that the next typed character replaces the number; returning true keeps the
      // arrow key from the base class.
      edit->SelectAll();
      return true;
    }
  }
  return TTBTEditItemViewer::HandleEditMessage(Message);
}
