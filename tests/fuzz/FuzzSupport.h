#pragma once
// Shared pieces of the fuzz targets: texts made of the input bytes, and the
// rule that bad input may end only in the error the caller is prepared for.
// Anything else (another exception, a sanitizer report, a broken property)
// aborts, so libFuzzer keeps the input as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <typeinfo>

#include "rtl/DateTimeText.h"
#include "rtl/SysUtils.h"

namespace kovfuzz {

[[noreturn]] inline void Fail(const char* what, const String& detail = String()) {
  std::fprintf(stderr, "fuzz property broken: %s %s\n", what, StringToUtf8(detail).c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool ok, const char* what, const String& detail = String()) {
  if (!ok) Fail(what, detail);
}

// Reads a few parameter bytes off the front of the input.
class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return size_ ? (--size_, *data_++) : 0; }
  uint64_t Bytes(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }
  // The rest as text: UTF-16 units (little endian) after a first byte FF, so
  // lone surrogates and every unit can occur; otherwise UTF-8.
  String Text() const {
    if (size_ && data_[0] == 0xFF) {
      String s;
      for (size_t i = 1; i + 1 < size_; i += 2) s += static_cast<wchar_t>(data_[i] | data_[i + 1] << 8);
      return s;
    }
    return Utf8ToString(Rest());
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Runs f; an exception of one of the Allowed types with a message is the
// clear error bad input deserves, anything else is a fault.
template <class... Allowed, class F>
bool Refused(F&& f) {
  try {
    f();
    return false;
  } catch (const EAssertionFailed& e) {
    Fail("assertion", e.Message);
  } catch (const Exception& e) {
    if (!((dynamic_cast<const Allowed*>(&e) != nullptr) || ...))
      Fail(typeid(e).name(), e.Message);
    Check(!e.Message.empty(), "error without a message");
    return true;
  } catch (const std::exception& e) {
    Fail(typeid(e).name(), Utf8ToString(e.what()));
  }
}

// Regional date and time forms users have, picked by one input byte; the
// pictures come from Windows locale pictures as the program reads them.
inline void UseDateSettings(uint8_t choice) {
  struct Form {
    const wchar_t* date;
    const wchar_t* time;
    const wchar_t* am;
    const wchar_t* pm;
    int window;
  };
  static const Form forms[] = {
      {L"M/d/yyyy", L"h:mm:ss tt", L"AM", L"PM", 50},          // United States
      {L"dd.MM.yyyy", L"HH:mm:ss", L"", L"", 50},               // Germany
      {L"yyyy-MM-dd", L"H:mm:ss", L"", L"", 30},                // Sweden
      {L"d/M/yy", L"h:mm:ss tt", L"a.m.", L"p.m.", 0},          // two-digit years
      {L"yyyy/MM/dd", L"tt h:mm:ss", L"\u5348\u524D", L"\u5348\u5F8C", 99},  // AM/PM first
      {L"dd-MM-yyyy", L"HH.mm.ss", L"", L"", 50},               // time separator "."
  };
  const Form& f = forms[choice % (sizeof forms / sizeof forms[0])];
  TDateFormatSettings s;
  s.ShortDateFormat = DatePictureFromLocale(f.date);
  s.LongTimeFormat = TimePictureFromLocale(f.time);
  s.DateSeparator = LocalePictureSeparator(f.date, L'/');
  s.TimeSeparator = LocalePictureSeparator(f.time, L':');
  s.TimeAMString = f.am;
  s.TimePMString = f.pm;
  s.TwoDigitYearCenturyWindow = f.window;
  DateFormatSettings = s;
}

}  // namespace kovfuzz
