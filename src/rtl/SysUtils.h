#pragma once
// Exceptions, the Format engine, number and text conversions.
#include <concepts>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "rtl/ResStr.h"

// Holds UTF-16 code units on every build; each wchar_t is one unit.
using String = std::wstring;
static_assert(sizeof(wchar_t) >= 2);

// ---------------------------------------------------------------------------
// Format arguments: one element of the argument list of Format.
class TVarRec {
 public:
  enum TKind { vtInteger, vtInt64, vtUInt64, vtExtended, vtString, vtChar, vtPointer, vtBoolean };

  TVarRec(int v) : kind_(vtInteger), i_(v) {}
  TVarRec(unsigned v) : kind_(vtInt64), i_(v) {}
  TVarRec(long v) : kind_(sizeof(long) == 4 ? vtInteger : vtInt64), i_(v) {}
  TVarRec(unsigned long v) : kind_(sizeof(long) == 4 ? vtInt64 : vtUInt64), i_(static_cast<int64_t>(v)) {}
  TVarRec(long long v) : kind_(vtInt64), i_(v) {}
  TVarRec(unsigned long long v) : kind_(vtUInt64), i_(static_cast<int64_t>(v)) {}
  TVarRec(short v) : kind_(vtInteger), i_(v) {}
  TVarRec(unsigned short v) : kind_(vtInteger), i_(v) {}
  TVarRec(signed char v) : kind_(vtInteger), i_(v) {}
  TVarRec(unsigned char v) : kind_(vtInteger), i_(v) {}
  TVarRec(double v) : kind_(vtExtended), d_(v) {}
  TVarRec(float v) : kind_(vtExtended), d_(v) {}
  TVarRec(long double v) : kind_(vtExtended), d_(static_cast<double>(v)) {}
  TVarRec(bool v) : kind_(vtBoolean), i_(v) {}
  TVarRec(wchar_t v) : kind_(vtChar), i_(v) {}
  TVarRec(const String& v) : kind_(vtString), s_(v) {}
  TVarRec(std::wstring_view v) : kind_(vtString), s_(v) {}
  TVarRec(const wchar_t* v) : kind_(vtString), s_(v ? std::wstring_view(v) : std::wstring_view()) {}
  TVarRec(const void* v) : kind_(vtPointer), p_(v) {}

  TKind Kind() const { return kind_; }
  bool IsInteger() const { return kind_ == vtInteger || kind_ == vtInt64 || kind_ == vtUInt64; }
  int64_t AsInt64() const { return i_; }
  double AsDouble() const { return d_; }
  std::wstring_view AsString() const { return s_; }
  const void* AsPointer() const { return p_; }

 private:
  TKind kind_;
  int64_t i_ = 0;
  double d_ = 0;
  std::wstring_view s_;  // valid for the full expression that calls Format
  const void* p_ = nullptr;
};

// Placeholders: % [index ":"] ["-"] [width] ["." prec] type, where index,
// width and prec may be "*" (taken from the arguments) and type is one of
// d u x e f g n m p s; "%%" is a percent sign. A bad format string or a
// missing or mismatched argument raises EConvertError.
String Format(std::wstring_view fmt, std::initializer_list<TVarRec> args);
String Format(std::wstring_view fmt, const TVarRec* args, size_t count);

struct TFormatSettings {
  wchar_t DecimalSeparator = L'.';
  wchar_t ThousandSeparator = L',';
  String CurrencyString = L"$";
  int CurrencyFormat = 0;     // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 0;      // 0 "($1)", 1 "-$1"; others as 1
  int CurrencyDecimals = 2;
};
// The program's number format; fixed (not the user's locale) unless a caller
// changes it.
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------
// Exceptions. Every failure is an exception derived from Exception.
class Exception : public std::exception {
 public:
  explicit Exception(String message) : Message(std::move(message)) {}
  Exception(std::wstring_view fmt, std::initializer_list<TVarRec> args) : Message(::Format(fmt, args)) {}
  ~Exception() override = default;
  const char* what() const noexcept override;

  String Message;

 private:
  mutable std::string what_;
};

#define KOV_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {              \
   public:                                \
    using Base::Base;                     \
  }

// The silent abort: ends an operation without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception(LoadStr(1017)) {}
  using Exception::Exception;
};
[[noreturn]] void Abort();

KOV_DECLARE_EXCEPTION(EConvertError, Exception);
KOV_DECLARE_EXCEPTION(EListError, Exception);
KOV_DECLARE_EXCEPTION(EAssertionFailed, Exception);
KOV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KOV_DECLARE_EXCEPTION(EInvalidOperation, Exception);
// An argument outside what a call accepts (the logarithm of 0, a negative
// capacity).
KOV_DECLARE_EXCEPTION(EInvalidArgument, Exception);
KOV_DECLARE_EXCEPTION(EPropertyError, Exception);
KOV_DECLARE_EXCEPTION(EStreamError, Exception);
KOV_DECLARE_EXCEPTION(EReadError, EStreamError);
KOV_DECLARE_EXCEPTION(EWriteError, EStreamError);
KOV_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KOV_DECLARE_EXCEPTION(EFOpenError, EStreamError);

class ERangeError : public Exception {
 public:
  ERangeError();
  using Exception::Exception;
};

class EOSError : public Exception {
 public:
  EOSError(String message, uint32_t errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  uint32_t ErrorCode;
};

// Text of a system error code (Windows: the system's message; elsewhere the C
// library's).
String SysErrorMessage(uint32_t errorCode);
[[noreturn]] void RaiseOSError(uint32_t errorCode);
#ifdef _WIN32
// Raises EOSError for GetLastError().
[[noreturn]] void RaiseLastOSError();
#endif

// Raises EAssertionFailed with the place of the failed check.
#define KOV_ASSERT(cond) \
  do { if (!(cond)) ::AssertionFailed(#cond, __FILE__, __LINE__); } while (0)
[[noreturn]] void AssertionFailed(const char* expr, const char* file, int line);

// ---------------------------------------------------------------------------
// Integer conversions. Text accepts optional leading blanks, a sign, and
// hexadecimal after "$", "0x" or "0X"; overflow is an error, never a wrap.
String IntToStr(int64_t value);
String UIntToStr(uint64_t value);
// Hexadecimal in upper case, at least `digits` digits; a negative value is
// written as the two's complement of its own type's width.
String IntToHexBits(uint64_t value, int digits);
template <std::integral T>
String IntToHex(T value, int digits = static_cast<int>(sizeof(T) * 2)) {
  return IntToHexBits(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}

bool TryStrToInt(std::wstring_view s, int32_t& value);
bool TryStrToInt64(std::wstring_view s, int64_t& value);
bool TryStrToUInt64(std::wstring_view s, uint64_t& value);
int32_t StrToInt(std::wstring_view s);
// The ceiling of a / b for every sign combination; b = 0 and the one
// overflowing quotient fail with ERangeError.
int64_t CeilDiv(int64_t a, int64_t b);
int64_t StrToInt64(std::wstring_view s);
int32_t StrToIntDef(std::wstring_view s, int32_t def);
int64_t StrToInt64Def(std::wstring_view s, int64_t def);

// ---------------------------------------------------------------------------
// Text helpers.
String Trim(std::wstring_view s);
String TrimLeft(std::wstring_view s);
String TrimRight(std::wstring_view s);
String UpperCase(std::wstring_view s);
String LowerCase(std::wstring_view s);
// Case-insensitive comparison (simple per-unit case folding).
int CompareText(std::wstring_view a, std::wstring_view b);
bool SameText(std::wstring_view a, std::wstring_view b);
int CompareStr(std::wstring_view a, std::wstring_view b);

// UTF-16 <-> UTF-8; unpaired surrogates become U+FFFD.
std::string StringToUtf8(std::wstring_view s);
String Utf8ToString(std::string_view s);
