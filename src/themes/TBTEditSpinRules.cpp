/*
 * Turns a spin edit's number into text and its text into a number, with no state kept between
 * calls. SpinTextToValue() drives a small reader over an optional sign and one or two numbers,
 * each with an optional prefix and postfix, and works out the result in doubles. SpinValueToText()
 * goes the other way: it clamps and formats the value, then adds the affixes. The characters that
 * end an affix while reading are also the ones that IsValidSpinAffix() refuses, so both use the
 * same test.
 */
#include "themes/TBTEditSpinRules.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Ends a prefix or postfix. In hex mode A to F are digits and stop it too, so "FFh" reads as FF
// with the postfix "h".
bool IsStop(wchar_t c, bool hex) {
  if (c < 32 || c == L' ' || c == L'*' || c == L'+' || c == L',' || c == L'-' || c == L'.' || c == L'/' ||
      c == L'^' || (c >= L'0' && c <= L'9'))
    return true;
  return hex && c >= L'A' && c <= L'F';
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The text is held by reference and must outlive the reader. Peek() gives a zero character at the
// end, so the digit and operator tests fail there without a check of their own.
class TReader {
 public:
  TReader(const String& s, TSEValueType type, wchar_t sep) : s_(s), type_(type), sep_(sep) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  wchar_t Peek() const { return AtEnd() ? L'\0' : s_[i_]; }
  void Skip() { ++i_; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s_[i_])) ++i_;
  }
  String Affix() {
    const size_t start = i_;
    while (!AtEnd() && !IsStop(s_[i_], type_ == evtHex)) ++i_;
    String a = s_.substr(start, i_ - start);
    SkipBlanks();
    return a;
  }
  // Prefix, number, postfix.
  bool Number(String& prefix, String& postfix, double& v) {
    prefix = Affix();
    bool ok = false;
    switch (type_) {
      case evtInteger: ok = Integer(v); break;
      case evtFloat: ok = Float(v); break;
      case evtHex: ok = Hex(v); break;
    }
    if (!ok) return false;
    SkipBlanks();
    postfix = Affix();
    return true;
  }

 private:
  bool Integer(double& v) {
    if (!IsDigit(Peek())) return false;
    v = 0;
    while (IsDigit(Peek())) {
      v = v * 10 + (Peek() - L'0');
      Skip();
    }
    return true;
  }
  // "12.5" gives whole 12, fraction 5 and scale 10. With "." as the separator, ".5" and "5." pass,
  // but "." alone has no digits and is refused.
  bool Float(double& v) {
    double whole = 0, fraction = 0, scale = 1;
    int digits = 0;
    while (IsDigit(Peek())) {
      whole = whole * 10 + (Peek() - L'0');
      Skip();
      ++digits;
    }
    if (Peek() == sep_) {
      Skip();
      while (IsDigit(Peek())) {
        scale *= 10;
        fraction = fraction * 10 + (Peek() - L'0');
        Skip();
        ++digits;
      }
    }
    if (digits == 0) return false;
    v = whole + fraction / scale;
    if ((Peek() == L'E' || Peek() == L'e') && i_ + 1 < s_.size() &&
        (s_[i_ + 1] == L'+' || s_[i_ + 1] == L'-' || IsDigit(s_[i_ + 1]))) {
      // Remembered so that an E without digits can be given back and read as a postfix.
      const size_t mark = i_;
      Skip();
      int sign = 1;
      if (Peek() == L'+' || Peek() == L'-') {
        sign = Peek() == L'-' ? -1 : 1;
        Skip();
      }
      if (!IsDigit(Peek())) {  // "E+" without digits: not an exponent
        i_ = mark;
        return true;
      }
      int exponent = 0;
      while (IsDigit(Peek())) {
        // No digit is added once the value is above 4999, so the int cannot overflow however long
        // the exponent is; the remaining digits are still skipped before the number is refused.
        if (exponent <= 4999) exponent = exponent * 10 + (Peek() - L'0');
        Skip();
      }
      if (exponent > 4999) return false;
      v *= std::pow(10.0, sign * exponent);
    }
    return std::isfinite(v);
  }
  bool Hex(double& v) {
    auto hexDigit = [](wchar_t c) { return IsDigit(c) ? c - L'0' : (c >= L'A' && c <= L'F') ? c - L'A' + 10 : -1; };
    if (hexDigit(Peek()) < 0) return false;
    uint32_t acc = 0;  // higher digits wrap, as in a 32-bit register
    while (hexDigit(Peek()) >= 0) {
      acc = acc * 16 + static_cast<uint32_t>(hexDigit(Peek()));
      Skip();
    }
    // The top bit is the sign: FFFFFFFF gives -1.
    v = static_cast<int32_t>(acc);
    return true;
  }

  const String& s_;
  TSEValueType type_;
  wchar_t sep_;
  size_t i_ = 0;
};

}  // namespace

double ClampSpinValue(double v, const TSpinFormat& f) {
  // Equal limits switch the clamping off.
  if (f.MinValue == f.MaxValue) return v;
  if (v < f.MinValue) return f.MinValue;
  if (v > f.MaxValue) return f.MaxValue;
  return v;
}

int64_t RoundSpinValue(double v) {
  if (std::isnan(v)) return 0;
  // As a double this is 2^63, just beyond the int64_t range, so the cast below only sees values
  // that fit. There 2.5 becomes 2 and 3.5 becomes 4.
  constexpr double limit = 9223372036854775807.0;
  if (v >= limit) return std::numeric_limits<int64_t>::max();
  if (v <= -limit) return std::numeric_limits<int64_t>::min();
  const double r = std::nearbyint(v);  // the default rounding: halves to even
  return static_cast<int64_t>(r);
}

String SpinValueToText(double v, const TSpinFormat& f) {
  v = ClampSpinValue(v, f);
  wchar_t buf[400];
  switch (f.ValueType) {
    case evtFloat: {
      const int decimals = f.Decimal < 0 ? 0 : f.Decimal > 10 ? 10 : f.Decimal;
      // Fixed notation, 15 significant digits at most; beyond them scientific.
      if (std::fabs(v) >= 1e15)
        swprintf(buf, 400, L"%.14E", v);
      else
        swprintf(buf, 400, L"%.*f", decimals, v);
      for (wchar_t* p = buf; *p; ++p)
        if (*p == L'.') *p = f.DecimalSeparator;
      break;
    }
    case evtHex:
      // A negative value prints in 64-bit two's complement: -1 gives sixteen F digits.
      swprintf(buf, 400, L"%llX", static_cast<unsigned long long>(RoundSpinValue(v)));
      break;
    case evtInteger:
      swprintf(buf, 400, L"%lld", static_cast<long long>(RoundSpinValue(v)));
      break;
  }
  String s = buf;
  if (!f.Prefix.empty()) s = f.Prefix + (f.SpaceAfterPrefix ? L" " : L"") + s;
  if (!f.Postfix.empty()) s += (f.SpaceBeforePostfix ? L" " : L"") + f.Postfix;
  return s;
}

// Takes one operator at most: "10/4" gives 2.5, while "1+2+3" is refused because text is left
// over. After a failure value is 0.
bool SpinTextToValue(const String& text, TSEValueType type, wchar_t decimalSeparator, const TSpinConvert& convert,
                     double& value) {
  value = 0;
  if (text.empty()) return false;
  TReader r(text, type, decimalSeparator);
  r.SkipBlanks();
  double sign = 1;
  if (r.Peek() == L'-') {
    sign = -1;
    r.Skip();
  } else if (r.Peek() == L'+') {
    r.Skip();
  }
  r.SkipBlanks();
  String prefix, postfix;
  double v1 = 0;
  if (!r.Number(prefix, postfix, v1)) return false;
  if (convert && !convert(prefix, postfix, v1)) return false;
  // The sign belongs to the first number only and is applied after the conversion: "-2+5" gives 3.
  double v = sign * v1;
  const wchar_t op = r.Peek();
  if (op == L'*' || op == L'+' || op == L'-' || op == L'/') {
    r.Skip();
    r.SkipBlanks();
    double v2 = 0;
    if (!r.Number(prefix, postfix, v2)) return false;
    if (convert && !convert(prefix, postfix, v2)) return false;
    switch (op) {
      case L'*': v *= v2; break;
      case L'+': v += v2; break;
      case L'-': v -= v2; break;
      default:
        if (v2 == 0) return false;
        v /= v2;
        break;
    }
  }
  if (!r.AtEnd() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool IsValidSpinAffix(const String& s) {
  for (wchar_t c : s)
    if (IsStop(c, false)) return false;
  return true;
}

double SpinStep(double value, double increment, bool snap, int step) {
  // Only the sign of step counts, and 0 goes down.
  if (!snap) return step > 0 ? value + increment : value - increment;
  constexpr double epsilon = 0.0001;
  // The epsilon absorbs rounding in the quotient, so a value on a multiple moves a full step. From
  // 7 with increment 5, q is 1.4, giving 10 up and 5 down; from 10 the results are 15 and 5.
  // Snapping needs an increment other than 0.
  const double q = value / increment;
  const double n = step > 0 ? std::floor(q + epsilon + 1) : std::ceil(q - epsilon - 1);
  return static_cast<double>(static_cast<int64_t>(n)) * increment;
}
