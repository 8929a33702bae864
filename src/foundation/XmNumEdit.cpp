/*
 * Implements an edit field that holds a decimal, hexadecimal, octal or floating-point number as
 * text and checks it against its type and an optional range. WndProc filters typed characters, but
 * the full check is Validate, run by the getters, focus changes, Change and the form's close
 * query; it classifies the text, then restores the last valid text, moves to a limit or throws.
 * FLastValidText, FOldCaretPos and FFloatValue carry the state between checks. Checks on focus
 * changes are posted so that they run after the change, and leaving for a dialog's closing button
 * puts the check off.
 */
#include "foundation/XmNumEdit.h"

#include <cfloat>
#include <cmath>

#include "foundation/FormsStrings.h"
#include "foundation/XmMessageBoxes.h"
#include "rtl/RtlStrings.h"
#include "rtl/ScopeExit.h"

namespace {

constexpr UINT WM_VALIDATE = WM_APP;
constexpr UINT WM_REFOCUS = WM_APP + 1;

// -1, 0 or 1 as the integer is below, equal to or above the double, exactly.
int CompareIntDouble(int64_t v, double d) {
  if (std::isnan(d)) return 0;
  // These two tests keep the cast below in range. Comparing whole numbers avoids rounding v to a
  // double: 3 against 3.5 meets the floor 3, is equal there, and gives -1 because 3.5 is above its
  // floor.
  if (d >= 9223372036854775808.0) return -1;
  if (d < -9223372036854775808.0) return 1;
  double fl = std::floor(d);
  auto fi = static_cast<int64_t>(fl);
  if (v < fi) return -1;
  if (v > fi) return 1;
  return d > fl ? -1 : 0;
}

bool RangeActive(double min, double max) { return max > min; }

wchar_t DecimalSeparator() { return FormatSettings.DecimalSeparator; }

// The text-to-float parse: optional blanks and sign, digits, ".", digits,
// exponent. `position` is the 1-based place of the first character not
// taken (0 when all were); `badExponent` tells an incomplete exponent.
bool ParseFloat(const String& s, double& value, int& position, bool& badExponent) {
  // "1.5x" sets value to 1.5, reports position 4 and fails; "12e" fails with badExponent and
  // position 3, the place of the "e", and leaves value alone.
  size_t i = 0, n = s.size();
  badExponent = false;
  while (i < n && s[i] == L' ') ++i;
  size_t start = i;
  if (i < n && (s[i] == L'+' || s[i] == L'-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= L'0' && s[i] <= L'9') ++i, ++digits;
  if (i < n && s[i] == L'.') {
    ++i;
    while (i < n && s[i] >= L'0' && s[i] <= L'9') ++i, ++digits;
  }
  if (digits == 0) {
    position = static_cast<int>(i) + 1;
    return false;
  }
  size_t mantissaEnd = i;
  if (i < n && (s[i] == L'e' || s[i] == L'E')) {
    size_t e = i++;
    if (i < n && (s[i] == L'+' || s[i] == L'-')) ++i;
    size_t expDigits = 0;
    while (i < n && s[i] >= L'0' && s[i] <= L'9') ++i, ++expDigits;
    if (expDigits == 0) {
      badExponent = true;
      position = static_cast<int>(e) + 1;
      return false;
    }
  }
  (void)mantissaEnd;
  std::string narrow;
  for (size_t k = start; k < i; ++k) narrow += static_cast<char>(s[k]);
  value = std::strtod(narrow.c_str(), nullptr);
  if (i < n) {
    position = static_cast<int>(i) + 1;
    return false;
  }
  if (std::isinf(value)) {
    position = static_cast<int>(n);  // the last digit overflowed
    return false;
  }
  position = 0;
  return true;
}

int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  // 99 is above every base used here, so the test d >= base in ParseInteger also stops at
  // characters that are no digits.
  return 99;
}

}  // namespace

// Takes the unsigned bits three at a time from the lowest: 64 gives 0, 0, 1 and so "100". Zero
// still gives one digit, because the loop runs before it tests.
String IntToOctText(int64_t value, int minDigits) {
  auto u = static_cast<uint64_t>(value);
  String s;
  do {
    s.insert(s.begin(), static_cast<wchar_t>(L'0' + (u & 7)));
    u >>= 3;
  } while (u);
  while (static_cast<int>(s.size()) < std::max(minDigits, 1)) s.insert(s.begin(), L'0');
  return s;
}

// ---------------------------------------------------------------------------
TXmNumEdit::TXmNumEdit(TComponent* owner) : TCustomEdit(owner) {
  alignment_ = taRightJustify;
  text_ = L"0";
  FLastValidText = L"0";
}

// The form keeps the hooks this control installed; they read this flag through a weak pointer and
// leave the control alone once it is gone.
TXmNumEdit::~TXmNumEdit() { *FAlive = false; }

void TXmNumEdit::SetAlignmentAsValue(bool v) {
  FAlignmentAsValue = v;
  alignment_ = v ? taRightJustify : taLeftJustify;
  RecreateWnd();
}

void TXmNumEdit::CreateParams(TCreateParams& p) {
  alignment_ = FAlignmentAsValue ? taRightJustify : taLeftJustify;
  TCustomEdit::CreateParams(p);
  p.WinClassName = L"TXmNumEdit";
}

void TXmNumEdit::CreateHandleDone() {
  TCustomEdit::CreateHandleDone();
  if (!FHooksInstalled) InstallFormHooks();
}

void TXmNumEdit::Loaded() {
  TCustomEdit::Loaded();
  ShowValue(FFloatValue);
  InstallFormHooks();
}

String TXmNumEdit::GetValidChars() {
  switch (FValueType) {
    case vtDec: return L"-0123456789";
    case vtHex: return L"0123456789ABCDEFabcdef";
    case vtFloat: return String(L"-0123456789Ee") + DecimalSeparator();
    case vtOct: return L"01234567";
  }
  return {};
}

// Saturates instead of overflowing the cast, and NaN gives 0. The upper constant becomes 2^63 as a
// double, the first value that does not fit. rmRound follows the current rounding mode, by default
// half to even, so 2.5 gives 2.
int64_t TXmNumEdit::ToInt64(double value, TXmRoundMethod method) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  double r = value;
  switch (method) {
    case rmTrunc: r = std::trunc(value); break;
    case rmRound: r = std::nearbyint(value); break;
    case rmFloor: r = std::floor(value); break;
    case rmCeil: r = std::ceil(value); break;
  }
  if (r >= 9223372036854775807.0) return INT64_MAX;
  return static_cast<int64_t>(r);
}

// Reads an optional sign and digits of the type's base. position is the 1-based place of the first
// character not taken, or 0 on success; value is set only on success.
bool TXmNumEdit::ParseInteger(const String& s, TXmValueType type, int64_t& value, int& position) {
  int base = type == vtHex ? 16 : type == vtOct ? 8 : 10;
  size_t i = 0, n = s.size();
  while (i < n && s[i] == L' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
  uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t acc = 0;
  size_t digits = 0;
  for (; i < n; ++i) {
    if (base == 16 && s[i] == L' ') continue;  // grouped hex digits
    int d = DigitValue(s[i]);
    if (d >= base) break;
    // Tested before multiplying. For a positive decimal with acc = 922337203685477580, the digit 7
    // passes because (limit - 7) / 10 equals acc, and 8 stops because (limit - 8) / 10 is one
    // less.
    if (acc > (limit - d) / base) break;  // this digit would overflow
    acc = acc * base + d;
    ++digits;
  }
  if (i < n || digits == 0) {
    position = static_cast<int>(i) + 1;
    return false;
  }
  position = 0;
  value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

String TXmNumEdit::FormatInteger(int64_t v, TXmValueType type) {
  String s;
  // Negating as unsigned also works for the lowest int64. Hexadecimal and octal are written as
  // sign and magnitude, so -255 gives "-FF".
  uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  if (type == vtHex) {
    s = IntToHexBits(mag, 1);
  } else if (type == vtOct) {
    s = IntToOctText(static_cast<int64_t>(mag), 1);
  } else {
    s = UIntToStr(mag);
  }
  if (v < 0) s.insert(s.begin(), L'-');
  return FValueFormatting == vfLowerCaseChars ? LowerCase(s) : UpperCase(s);
}

int TXmNumEdit::DigitCount(double value, TXmValueType type) {
  if (type == vtFloat) {
    String s = Format(L"%.*f", {20, value});
    String digits;
    for (wchar_t c : s)
      if (c != L'.' && c != DecimalSeparator()) digits += c;
    while (!digits.empty() && digits.back() == L'0') digits.pop_back();
    return static_cast<int>(digits.size());
  }
  int64_t r = RoundValue(value);
  if (r == 0) return 0;
  uint64_t mag = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
  if (type == vtHex) return static_cast<int>(IntToHexBits(mag, 1).size());
  if (type == vtOct) return static_cast<int>(IntToOctText(static_cast<int64_t>(mag), 1).size());
  return static_cast<int>(UIntToStr(mag).size());
}

String TXmNumEdit::FormatValue(double value) { return FormatValueAs(value, FValueType); }

String TXmNumEdit::FormatValueAs(double value, TXmValueType type) {
  int digits = DigitCount(value, type);
  String s;
  if (type == vtFloat) {
    s = Format(L"%.*f", {digits, value});
    if (DecimalSeparator() != L'.')
      for (wchar_t& c : s)
        if (c == L'.') c = DecimalSeparator();
  } else {
    s = FormatInteger(RoundValue(value), type);
  }
  return FValueFormatting == vfLowerCaseChars ? LowerCase(s) : UpperCase(s);
}

// Decimal text that is no integer is tried as floating point, so "2.5" gives 2.5 in a decimal
// field; octal text throws EConvertError at once.
double TXmNumEdit::TextToValue(const String& text) {
  String t = Trim(text);
  if (FValueType == vtHex || FValueType == vtOct || FValueType == vtDec) {
    int64_t v = 0;
    int pos = 0;
    if (ParseInteger(t, FValueType, v, pos)) return static_cast<double>(v);
    if (FValueType == vtOct) throw EConvertError(Format(LoadStr(SNumNotAnInteger), {t}));
  }
  String f = t;
  for (wchar_t& c : f)
    if (c == DecimalSeparator()) c = L'.';
  double v = 0;
  int pos = 0;
  bool badExp = false;
  if (!ParseFloat(f, v, pos, badExp)) throw EConvertError(Format(LoadStr(SInvalidFloat), {t}));
  return v;
}

// Gives 0 for valid text, 2 for blank, 3 for an unexpected minus, 4 for an unexpected separator, 5
// for a bad exponent, 6 for an invalid character, 7 for too small and 8 for too large. p is the
// parse position, 0 when the whole text was taken.
int TXmNumEdit::ClassifyText(const String& text, double value, int p) {
  if (Trim(text).empty()) return 2;
  auto at = [&](int pos) -> wchar_t { return pos >= 1 && pos <= static_cast<int>(text.size()) ? text[pos - 1] : 0; };
  String valid = GetValidChars();
  if (p > 0) {
    wchar_t c = at(p);
    if (c == L'-') return 3;
    if (c == DecimalSeparator()) return 4;
    if (FValueType == vtFloat) {
      size_t e = text.find(L'E');
      if (e == String::npos) e = text.find(L'e');
      if (e != String::npos && static_cast<int>(e) + 1 == p) {
        if (e + 1 == text.size()) return 5;
        if (String(L"-0123456789").find(text[e + 1]) == String::npos) return 5;
      }
    }
    // A text that ends early (a sign alone) has no digit at all.
    if (c == 0 || valid.find(c) == String::npos) return 6;
    // A stop at a valid character is taken as overflow, with the sign telling the side: decimal
    // "9223372036854775808" stops at its 19th digit and gives 8.
    return Trim(text).front() == L'-' ? 7 : 8;
  }
  if (RangeActive(FMinValue, FMaxValue)) {
    if (FValueType != vtFloat) {
      int64_t v = 0;
      int pos = 0;
      String t = text;
      // Integers are compared from the text itself, since value is a double and may be rounded
      // beyond 2^53.
      if (ParseInteger(t, FValueType, v, pos)) {
        if (CompareIntDouble(v, FMaxValue) > 0) return 8;
        if (CompareIntDouble(v, FMinValue) < 0) return 7;
        return 0;
      }
    }
    if (value > FMaxValue) return 8;
    if (value < FMinValue) return 7;
  }
  return 0;
}

// correct allows changes to the field, reportError a message box. Returns true for valid text or
// after a replacement. Under cmForceUserCorrection wrong text throws EConvertError whatever the
// arguments, except at design time.
bool TXmNumEdit::Validate(bool correct, bool reportError) {
  bool designing = (ComponentState() & csDesigning) != 0;
  if (designing) reportError = false;
  // The focus and text changes of a correction can lead back here; a nested call that would
  // correct or report gives up, while a plain check still runs.
  if (FValidating && (correct || reportError)) return false;
  FValidating = true;
  struct TGuard {
    bool& flag;
    ~TGuard() { flag = false; }
  } guard{FValidating};

  bool force = CorrectionMethod == cmForceUserCorrection;
  bool buildMessage = reportError || force;
  String text = GetText();
  int error = 0, position = 0;
  double value = 0;
  if (Trim(text).empty()) {
    error = 2;
  } else {
    if (FValueType == vtFloat) {
      String f = text;
      for (wchar_t& c : f)
        if (c == DecimalSeparator()) c = L'.';
      bool badExp = false;
      ParseFloat(f, value, position, badExp);
      if (badExp) error = 5;
    } else {
      int64_t v = 0;
      if (ParseInteger(text, FValueType, v, position)) value = static_cast<double>(v);
    }
    if (error == 0) error = ClassifyText(text, value, position);
  }

  if (error == 0) {
    int caret = CaretPos();
    // Grouped hex digits lose their blanks: "FF 0A" becomes "FF0A" with the caret at the end.
    if (correct && FValueType == vtHex) {
      String compact;
      for (wchar_t c : text)
        if (c != L' ') compact += c;
      if (compact != text) {
        text = compact;
        ShowText(text);
      }
      caret = static_cast<int>(text.size());
      SetSelStart(caret);
    }
    FLastValidText = text;
    if (!designing) FOldCaretPos = caret;
    return true;
  }

  String message;
  if (buildMessage) {
    double limit = 0;
    if (error == 7) limit = RangeActive(FMinValue, FMaxValue) ? FMinValue : -DBL_MAX;
    if (error == 8) limit = RangeActive(FMinValue, FMaxValue) ? FMaxValue : DBL_MAX;
    switch (error) {
      case 2: message = LoadStr(SNumOnlyWhitespace); break;
      case 3: message = LoadStr(SNumUnexpectedMinus); break;
      case 4: message = Format(LoadStr(SNumUnexpectedSeparator), {String(1, DecimalSeparator())}); break;
      case 5: message = LoadStr(SNumInvalidExponent); break;
      case 6: message = LoadStr(SNumInvalidDigit); break;
      case 7: message = Format(LoadStr(SNumTooSmall), {FormatValue(limit)}); break;
      case 8: message = Format(LoadStr(SNumTooLarge), {FormatValue(limit)}); break;
    }
  }
  String newText = text;
  int newCaret = -1;
  bool result = false;
  if (correct) {
    bool rangeError = error == 7 || error == 8;
    if (CorrectionMethod == cmRoundOnRangeError && rangeError) {
      double limit = error == 7 ? FMinValue : FMaxValue;
      // Without an active range the number overflowed its type, so the largest double of that sign
      // serves as the limit.
      if (!RangeActive(FMinValue, FMaxValue)) limit = error == 7 ? -DBL_MAX : DBL_MAX;
      newText = FormatValue(limit);
      FLastValidText = newText;
      newCaret = static_cast<int>(newText.size());
      if (buildMessage)
        message += L"\r\n" + LoadStr(error == 7 ? SNumReplacedByMinimum : SNumReplacedByMaximum);
      RestoreFocus(true);
      result = true;
    } else if (!force) {
      newText = FLastValidText;
      newCaret = FOldCaretPos;
      if (buildMessage) message += L"\r\n" + LoadStr(SNumResetToLastValid);
      RestoreFocus(true);
      result = true;
    } else {
      // The text stays for the user to mend and the caret goes before the offending character: a
      // decimal "12x4" stops at position 3, so the caret is 2.
      RestoreFocus(false);
      if (position > 0) newCaret = position - 1;
    }
  }
  // The box comes after RestoreFocus, so that it gives the focus back to this field, and before
  // ApplyCorrection, so the wrong text is still in place while the user reads the message.
  if (reportError && !force) ShowMessageBox(message, L"", MB_ICONERROR | MB_OK);
  if (force && !designing) {
    if (correct) ApplyCorrection(newText, newCaret);
    throw EConvertError(message);
  }
  if (correct) ApplyCorrection(newText, newCaret);
  return result;
}

// Takes the focus to this field and, with handBack, remembers the window that had it;
// ApplyCorrection posts the return. FValidateOnFocusChange is off meanwhile so that this move does
// not queue another check.
void TXmNumEdit::RestoreFocus(bool handBack) {
  if (ComponentState() & csDesigning) return;
  const TScopedValue quiet{FValidateOnFocusChange, false};
  TCustomForm* form = ParentForm();
  if (CanFocus() && form && form->HandleAllocated() && IsWindowVisible(form->Handle()) && form->Enabled()) {
    HWND focus = GetFocus();
    FRememberedFocus = handBack && focus != handle_ ? focus : nullptr;
    if (GetFocus() != Handle()) ::SetFocus(Handle());
  } else {
    FRememberedFocus = nullptr;
  }
}

void TXmNumEdit::ApplyCorrection(const String& newText, int caret) {
  if (FRememberedFocus) {
    PostMessageW(Handle(), WM_REFOCUS, 0, reinterpret_cast<LPARAM>(FRememberedFocus));
    FRememberedFocus = nullptr;
  }
  if (GetText() != newText) ShowText(newText);
  if (caret >= 0 && !(ComponentState() & csDesigning)) SetSelStart(caret);
}

void TXmNumEdit::ShowText(const String& text) { SetText(text); }

void TXmNumEdit::ShowValue(double value) {
  if (IsLoading()) return;
  String t = FormatValue(value);
  ShowText(t);
  FLastValidText = t;
  if (!(ComponentState() & csDesigning)) FOldCaretPos = CaretPos();
}

void TXmNumEdit::RestoreLastValidText() {
  ShowText(FLastValidText);
  if (!(ComponentState() & csDesigning)) SetSelStart(FOldCaretPos);
}

// When Validate returns false, as in a nested call, the stored value is returned unchanged.
double TXmNumEdit::GetFloatValue() {
  if (Validate(true, ShowCorrectionMessage)) FFloatValue = TextToValue(GetText());
  return FFloatValue;
}

void TXmNumEdit::SetFloatValue(double v) {
  FFloatValue = v;
  ShowValue(v);
}

int64_t TXmNumEdit::GetIntValue() {
  if (FValueType == vtFloat) return ToInt64(GetFloatValue(), RoundMethod);
  if (Validate(true, ShowCorrectionMessage)) {
    int64_t v = 0;
    int pos = 0;
    // Read from the text as int64, because through a double 9007199254740993 would become
    // 9007199254740992.
    if (ParseInteger(Trim(GetText()), FValueType, v, pos)) {
      FFloatValue = static_cast<double>(v);
      return v;
    }
  }
  return ToInt64(FFloatValue, RoundMethod);
}

void TXmNumEdit::SetIntValue(int64_t v) {
  String t = FValueType == vtFloat ? FormatValue(static_cast<double>(v)) : FormatInteger(v, FValueType);
  ShowText(t);
  FLastValidText = t;
  if (!(ComponentState() & csDesigning)) FOldCaretPos = CaretPos();
}

// The stored value is clamped only while max is above min; equal limits such as 0 and 0 mean no
// range.
void TXmNumEdit::SetMaxValue(double v) {
  FMaxValue = v;
  if (RangeActive(FMinValue, FMaxValue)) {
    if (FFloatValue > FMaxValue) SetFloatValue(FMaxValue);
    else if (FFloatValue < FMinValue) SetFloatValue(FMinValue);
  }
}

void TXmNumEdit::SetMinValue(double v) {
  FMinValue = v;
  if (RangeActive(FMinValue, FMaxValue)) {
    if (FFloatValue > FMaxValue) SetFloatValue(FMaxValue);
    else if (FFloatValue < FMinValue) SetFloatValue(FMinValue);
  }
}

void TXmNumEdit::SetValueFormatting(TXmValueFormatting v) {
  if (v == FValueFormatting) return;
  String t = GetText();
  ShowText(v == vfLowerCaseChars ? LowerCase(t) : UpperCase(t));
  FValueFormatting = v;
}

void TXmNumEdit::SetValueType(TXmValueType v) {
  if (v == FValueType) return;
  // Between integer types the value travels as int64 to stay exact. It is read before FValueType
  // changes, because the text must be parsed under the old type.
  bool exact = FValueType != vtFloat && v != vtFloat;
  int64_t iv = exact ? GetIntValue() : 0;
  double fv = exact ? 0 : GetFloatValue();
  FValueType = v;
  if (exact)
    SetIntValue(iv);
  else
    ShowValue(fv);
}

void TXmNumEdit::SetActiveDlgCloseButton(TButton* button) {
  if (button == FActiveDlgCloseButton) return;
  if (FActiveDlgCloseButton) FActiveDlgCloseButton->RemoveFreeNotification(this);
  FActiveDlgCloseButton = button;
  if (button) button->FreeNotification(this);
}

void TXmNumEdit::Notification(TComponent* component, TOperation operation) {
  TCustomEdit::Notification(component, operation);
  if (operation != opRemove || !component || component != FActiveDlgCloseButton) return;
  FActiveDlgCloseButton = nullptr;
  // The focus left for that button and now goes elsewhere: the check it
  // put off runs, as on moving on from the button.
  if (!IsDestroying() && HandleAllocated() && !Focused() && FValidateOnFocusChange)
    PostMessageW(Handle(), WM_VALIDATE, 0, 0);
}

bool TXmNumEdit::IsDialogCloseButton(TWinControl* c) {
  auto* b = dynamic_cast<TButton*>(c);
  return b && (b->ModalResult != mrNone || b->Default() || b->Cancel);
}

// Cancel and Abort must let the user out whatever was typed, so they restore the last valid text
// without a check.
bool TXmNumEdit::ValidateForClose() {
  TCustomForm* form = ParentForm();
  if (form && (form->ModalResult() == mrCancel || form->ModalResult() == mrAbort)) {
    RestoreLastValidText();
    return true;
  }
  return Validate(true, ShowCorrectionMessage);
}

// Wraps the form's handlers once per control and does not unwrap them, so several fields on one
// form make a chain, each calling the handler before it. The hooks touch the control only while
// the flag behind alive is still set.
void TXmNumEdit::InstallFormHooks() {
  if (FHooksInstalled || (ComponentState() & csDesigning)) return;
  TCustomForm* form = ParentForm();
  if (!form) return;
  FHooksInstalled = true;
  std::weak_ptr<bool> alive = FAlive;
  auto previousQuery = form->OnCloseQuery;
  form->OnCloseQuery = [this, alive, previousQuery](TObject* sender, bool& canClose) {
    bool can = true;
    if (previousQuery) previousQuery(sender, can);
    auto a = alive.lock();
    // Runs even when an earlier handler refused, so this field still makes its own check.
    bool mine = a && *a ? ValidateForClose() : true;
    canClose = can && mine;
  };
  auto previousProc = form->WindowProc;
  form->WindowProc = [this, alive, form, previousProc](TMessage& m) {
    auto a = alive.lock();
    if (a && *a && m.Msg == WM_COMMAND && HIWORD(m.WParam) == 0 && FActiveDlgCloseButton && m.LParam &&
        FActiveDlgCloseButton->HandleAllocated() &&
        reinterpret_cast<HWND>(m.LParam) == FActiveDlgCloseButton->Handle()) {
      try {
        previousProc(m);
      } catch (...) {
        // A forced correction during the close keeps the dialog open.
        form->SetModalResult(mrNone);
        throw;
      }
      return;
    }
    previousProc(m);
  };
}

// Text set while the focus is elsewhere is checked at once; a focused field is left alone, since
// typing passes through unfinished states such as a lone "-".
void TXmNumEdit::Change() {
  TCustomEdit::Change();
  if (!Focused() && !IsLoading() && !(ControlState & csCreating) && HandleAllocated())
    Validate(true, ShowCorrectionMessage);
}

void TXmNumEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_CHAR: {
      wchar_t c = static_cast<wchar_t>(m.WParam);
      // Control characters such as that of Ctrl+C arrive as WM_CHAR too and must reach the edit,
      // so the filter is skipped while Ctrl or Alt is down.
      bool modifier = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
      if (c != VK_BACK && !modifier) {
        if (GetValidChars().find(c) == String::npos) return;  // dropped
        String one(1, c);
        one = FValueFormatting == vfLowerCaseChars ? LowerCase(one) : UpperCase(one);
        m.WParam = one[0];
      }
      break;
    }
    case WM_KILLFOCUS: {
      // WParam is the window about to get the focus. If it is a closing button, the check is left
      // to ValidateForClose.
      auto* to = TWinControl::FindControl(reinterpret_cast<HWND>(m.WParam));
      SetActiveDlgCloseButton(IsDialogCloseButton(to) ? static_cast<TButton*>(to) : nullptr);
      break;
    }
    case CM_EXIT:
      if (!FActiveDlgCloseButton && HandleAllocated()) PostMessageW(Handle(), WM_VALIDATE, 0, 0);
      break;
    case CM_FOCUSCHANGED:
      // Follows the focus after it went to a closing button: another closing button puts the check
      // off further, a return to this field changes nothing, and any other control makes it due
      // now.
      if (FValidateOnFocusChange && FActiveDlgCloseButton) {
        auto* to = reinterpret_cast<TWinControl*>(m.LParam);
        if (to != FActiveDlgCloseButton) {
          if (IsDialogCloseButton(to)) {
            SetActiveDlgCloseButton(static_cast<TButton*>(to));
          } else if (to != this) {
            SetActiveDlgCloseButton(nullptr);
            PostMessageW(Handle(), WM_VALIDATE, 0, 0);
          }
        }
      }
      break;
    case WM_VALIDATE:
      Validate(true, ShowCorrectionMessage);
      DefaultHandler(m);
      return;
    case WM_REFOCUS:
      if (IsWindow(reinterpret_cast<HWND>(m.LParam))) ::SetFocus(reinterpret_cast<HWND>(m.LParam));
      return;
  }
  TCustomEdit::WndProc(m);
}
