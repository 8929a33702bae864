// The Format engine and the float-to-text helpers it needs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "rtl/FloatText.h"
#include "rtl/RtlStrings.h"
#include "rtl/SysUtils.h"

namespace {

// Decimal digits of |v| rounded to `prec` significant digits, and the
// exponent x with |v| = d.ddd * 10^x.
void Decompose(double v, int prec, std::string& digits, int& exponent) {
  // Large enough because both callers limit the precision to 18.
  char buf[64];
  // One digit stands before the point, hence prec - 1. The library's rounding already corrects the
  // exponent: 9.996 to three digits prints as 1.00e+01.
  std::snprintf(buf, sizeof buf, "%.*e", prec - 1, std::fabs(v));
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  exponent = *p ? std::atoi(p + 1) : 0;
}

String Widen(const std::string& s) { return String(s.begin(), s.end()); }

String SpecialValue(double v) {
  // Tested first, since a NaN compares false with 0 and would come out as "INF".
  if (std::isnan(v)) return L"NAN";
  return v < 0 ? L"-INF" : L"INF";
}

String GroupThousands(const String& intDigits, wchar_t sep) {
  String out;
  size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes in where the digits left are a multiple of three: in "1234567" that is
    // before the 2 and the 5. The i > 0 test keeps "123" from starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += intDigits[i];
  }
  return out;
}

}  // namespace

String FloatToTextExponent(double v, int precision, int minExpDigits, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialValue(v);
  // A precision outside 1 to 18 is pulled into range, not refused.
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  std::string digits;
  int x;
  Decompose(v, precision, digits, x);
  if (v == 0) x = 0;
  String s;
  // Negative zero is written without a sign.
  if (std::signbit(v) && v != 0) s += L'-';
  s += static_cast<wchar_t>(digits[0]);
  if (digits.size() > 1) {
    s += fs.DecimalSeparator;
    s += Widen(digits.substr(1));
  }
  s += L'E';
  s += x < 0 ? L'-' : L'+';
  String e = UIntToStr(static_cast<uint64_t>(std::abs(x)));
  if (static_cast<int>(e.size()) < minExpDigits) e.insert(0, static_cast<size_t>(minExpDigits) - e.size(), L'0');
  return s + e;
}

String FloatToTextFixed(double v, int decimals, bool thousands, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialValue(v);
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  // The largest double has 309 integer digits; with the point and at most 18 decimals it fits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string b(buf);
  size_t dot = b.find('.');
  String intPart = Widen(b.substr(0, dot));
  String frac = dot == std::string::npos ? String() : Widen(b.substr(dot + 1));
  // The sign depends on the rounded digits, so -0.001 with two decimals gives "0.00" and not
  // "-0.00".
  bool negative = v < 0 && b.find_first_not_of("0.") != std::string::npos;
  String s = negative ? L"-" : L"";
  s += thousands ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
  if (!frac.empty()) s += fs.DecimalSeparator + frac;
  return s;
}

String FloatToTextGeneral(double v, int precision, int minExpDigits, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialValue(v);
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (v == 0) return L"0";
  std::string digits;
  int x;
  Decompose(v, precision, digits, x);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  String s = v < 0 ? L"-" : L"";
  // Fixed form covers exponents from -4 up to precision - 1. With precision 15, 0.0001 stays
  // fixed, while 0.00001 becomes "1E-5" and 10^15 becomes "1E15".
  if (x >= -5 + 1 && x < precision) {
    if (x < 0) {
      s += L'0';
      s += fs.DecimalSeparator;
      // For 0.0012, x is -3 and the digits are "12", so two zeros follow the separator.
      s += String(static_cast<size_t>(-x - 1), L'0') + Widen(digits);
    } else {
      std::string d = digits;
      // Puts back integer zeros lost in the trimming: 1200 has digits "12" and x = 3, so two are
      // added.
      if (static_cast<int>(d.size()) <= x) d.append(static_cast<size_t>(x + 1) - d.size(), '0');
      s += Widen(d.substr(0, static_cast<size_t>(x) + 1));
      if (static_cast<int>(d.size()) > x + 1) s += fs.DecimalSeparator + Widen(d.substr(static_cast<size_t>(x) + 1));
    }
    return s;
  }
  s += static_cast<wchar_t>(digits[0]);
  if (digits.size() > 1) s += fs.DecimalSeparator + Widen(digits.substr(1));
  s += L'E';
  if (x < 0) s += L'-';
  String e = UIntToStr(static_cast<uint64_t>(std::abs(x)));
  if (static_cast<int>(e.size()) < minExpDigits) e.insert(0, static_cast<size_t>(minExpDigits) - e.size(), L'0');
  return s + e;
}

namespace {

// Being noreturn, it can end a branch that sets no value, as in the type checks of Format.
[[noreturn]] void BadFormat(std::wstring_view fmt) { throw EConvertError(LoadStr(SInvalidFormat), {fmt}); }

// Formats the magnitude and adds the sign itself, because the negative form may use parentheses.
// An amount that rounds to zero counts as positive.
String FormatCurrency(double v, int decimals, const TFormatSettings& fs) {
  String num = FloatToTextFixed(std::fabs(v), decimals, true, fs);
  const String& cs = fs.CurrencyString;
  if (v < 0 && num.find_first_not_of(String(L"0") + fs.DecimalSeparator + fs.ThousandSeparator) != String::npos) {
    // Negative amounts do not consult CurrencyFormat: 0 here means parentheses, any other value a
    // leading minus before the currency string.
    if (fs.NegCurrFormat == 0) return L"(" + cs + num + L")";
    return L"-" + cs + num;
  }
  switch (fs.CurrencyFormat) {
    case 1: return num + cs;
    case 2: return cs + L" " + num;
    case 3: return num + L" " + cs;
    default: return cs + num;
  }
}

}  // namespace

String Format(std::wstring_view fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, args.begin(), args.size());
}

// Copies literal text and handles each specifier in the order index, "-", width, precision, type
// letter. A malformed specifier, a missing argument or an argument of the wrong kind raises
// EConvertError, so no partial text is returned.
String Format(std::wstring_view fmt, const TVarRec* args, size_t count) {
  String out;
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = fmt.size();

  // Arguments are taken in sequence from `argIndex`. An explicit index moves that position, so
  // "%1:s %s" uses arguments 1 and 2, counted from 0.
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= count) BadFormat(fmt);
    return args[argIndex++];
  };
  // A number, or "*" taking an integer from the arguments; -1 when absent.
  auto readNumber = [&](bool& present) -> int64_t {
    // Callers must go by `present`, since the value alone cannot tell a missing number from a
    // written 0.
    present = false;
    if (i < n && fmt[i] == L'*') {
      ++i;
      present = true;
      const TVarRec& a = nextArg();
      if (!a.IsInteger()) BadFormat(fmt);
      return a.AsInt64();
    }
    int64_t v = 0;
    while (i < n && fmt[i] >= L'0' && fmt[i] <= L'9') {
      present = true;
      v = v * 10 + (fmt[i] - L'0');
      // Checked after each digit, so a long run of digits cannot overflow v.
      if (v > 1000000) BadFormat(fmt);
      ++i;
    }
    return v;
  };

  while (i < n) {
    wchar_t c = fmt[i++];
    if (c != L'%') {
      out += c;
      continue;
    }
    if (i >= n) BadFormat(fmt);
    if (fmt[i] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    bool present;
    size_t save = i;
    // A leading number is ambiguous until the next character is seen: in "%2:d" it is an index, in
    // "%2d" a width.
    int64_t first = readNumber(present);
    bool leftAlign = false;
    int64_t width = -1, prec = -1;
    if (present && i < n && fmt[i] == L':') {
      ++i;
      if (first < 0 || static_cast<uint64_t>(first) >= count) BadFormat(fmt);
      argIndex = static_cast<size_t>(first);
    } else if (present) {
      // The number was the width; "*" consumed its argument already.
      width = first;
      (void)save;
    }
    // Reached for "%-8s" and "%0:8s", where no width has been read yet. The "-" has to come before
    // the width.
    if (width < 0) {
      if (i < n && fmt[i] == L'-') {
        leftAlign = true;
        ++i;
      }
      int64_t w = readNumber(present);
      if (present) width = w;
    }
    if (i < n && fmt[i] == L'.') {
      ++i;
      prec = readNumber(present);
      // A point needs a number or "*" after it; "%.f" is refused.
      if (!present) BadFormat(fmt);
    }
    if (i >= n) BadFormat(fmt);
    wchar_t type = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(fmt[i++])));
    // Fetched after any "*", so "%*.*f" takes width, precision and value in that order.
    const TVarRec& a = nextArg();
    String text;
    switch (type) {
      case L'd':
      case L'u': {
        if (!a.IsInteger()) BadFormat(fmt);
        int64_t v = a.AsInt64();
        bool negative = false;
        uint64_t mag;
        if (type == L'u' || a.Kind() == TVarRec::vtUInt64) {
          // A 32-bit argument is cut back to 32 bits after its widening: -1 under "u" gives
          // 4294967295, not the 64-bit maximum.
          mag = a.Kind() == TVarRec::vtInteger ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
        } else {
          negative = v < 0;
          // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude has
          // no signed form.
          mag = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        }
        text = UIntToStr(mag);
        // Precision is a minimum digit count, and zeros go in before the sign: -5 with "%.3d"
        // gives "-005".
        if (prec > static_cast<int64_t>(text.size())) text.insert(0, static_cast<size_t>(prec) - text.size(), L'0');
        if (negative) text.insert(0, 1, L'-');
        break;
      }
      case L'x': {
        if (!a.IsInteger()) BadFormat(fmt);
        uint64_t bits = a.Kind() == TVarRec::vtInteger ? static_cast<uint32_t>(a.AsInt64())
                                                       : static_cast<uint64_t>(a.AsInt64());
        text = IntToHexBits(bits, prec > 0 ? static_cast<int>(prec) : 0);
        break;
      }
      case L'e':
      case L'f':
      case L'g':
      case L'n':
      case L'm': {
        double v;
        // Integers are not converted: passing one to a floating-point specifier is a format error.
        if (a.Kind() == TVarRec::vtExtended) v = a.AsDouble();
        else BadFormat(fmt);
        if (type == L'e') text = FloatToTextExponent(v, prec < 0 ? 15 : static_cast<int>(prec), 3, FormatSettings);
        else if (type == L'f') text = FloatToTextFixed(v, prec < 0 ? 2 : static_cast<int>(prec), false, FormatSettings);
        else if (type == L'n') text = FloatToTextFixed(v, prec < 0 ? 2 : static_cast<int>(prec), true, FormatSettings);
        else if (type == L'g') text = FloatToTextGeneral(v, prec < 0 ? 15 : static_cast<int>(prec), 0, FormatSettings);
        else text = FormatCurrency(v, prec < 0 ? FormatSettings.CurrencyDecimals : static_cast<int>(prec), FormatSettings);
        break;
      }
      case L'p': {
        if (a.Kind() != TVarRec::vtPointer) BadFormat(fmt);
        text = IntToHexBits(reinterpret_cast<uintptr_t>(a.AsPointer()), static_cast<int>(sizeof(void*) * 2));
        break;
      }
      case L's': {
        if (a.Kind() == TVarRec::vtString) text = String(a.AsString());
        else if (a.Kind() == TVarRec::vtChar) text = String(1, static_cast<wchar_t>(a.AsInt64()));
        else BadFormat(fmt);
        // For text the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
        if (prec >= 0 && static_cast<size_t>(prec) < text.size()) text.resize(static_cast<size_t>(prec));
        break;
      }
      default:
        BadFormat(fmt);
    }
    // Width only pads; longer text is kept whole.
    if (width > static_cast<int64_t>(text.size())) {
      size_t pad = static_cast<size_t>(width) - text.size();
      if (leftAlign) text.append(pad, L' ');
      else text.insert(0, pad, L' ');
    }
    out += text;
  }
  return out;
}
