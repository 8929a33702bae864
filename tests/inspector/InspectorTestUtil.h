#pragma once
// Helpers of the data inspector tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "inspector/DataInspector.h"
#include "rtl/DateTimeText.h"

// "01 80 FF" -> bytes.
inline TBytes Hex(const char* text) {
  TBytes b;
  std::string s(text);
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return b;
}

inline std::string ToHex(const TBytes& b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

inline std::string Narrow(const String& s) { return StringToUtf8(s); }

// The message of a text a row refuses. Appended piece by piece: GCC 12 at
// -O3 takes `"..." + std::string` for an out-of-bounds copy.
inline std::string InvalidValueMessage(const String& text, const String& type) {
  std::string message = "\"";
  message += Narrow(text);
  message += "\" is not a valid \"";
  message += Narrow(type);
  message += "\"-value";
  return message;
}

// ISO 8859-1: every byte is the character of the same number.
class TLatin1Encoding : public TSingleByteEncoding {
 public:
  String GetString(const TBytes& bytes) const override {
    String s;
    for (uint8_t b : bytes) s += static_cast<wchar_t>(b);
    return s;
  }
  TBytes GetBytes(std::wstring_view text) const override {
    TBytes b;
    for (wchar_t c : text)
      if (c < 256) b.push_back(static_cast<uint8_t>(c));
    return b;
  }
};

// A table of the bytes it knows; others decode to nothing.
class TTableEncoding : public TSingleByteEncoding {
 public:
  explicit TTableEncoding(std::map<uint8_t, String> table) : table_(std::move(table)) {}
  String GetString(const TBytes& bytes) const override {
    String s;
    for (uint8_t b : bytes) {
      auto it = table_.find(b);
      if (it != table_.end()) s += it->second;
    }
    return s;
  }
  TBytes GetBytes(std::wstring_view text) const override {
    TBytes b;
    for (wchar_t c : text)
      for (const auto& [byte, chars] : table_)
        if (chars == String(1, c)) b.push_back(byte);
    return b;
  }

 private:
  std::map<uint8_t, String> table_;
};

// Date forms of the United States or of Germany for the duration of a test.
class DateSettingsGuard {
 public:
  DateSettingsGuard() : saved_(DateFormatSettings) {}
  ~DateSettingsGuard() { DateFormatSettings = saved_; }
  static void UnitedStates() { DateFormatSettings = TDateFormatSettings(); }
  static void Germany() {
    TDateFormatSettings fs;
    fs.DateSeparator = L'.';
    fs.TimeSeparator = L':';
    fs.ShortDateFormat = L"dd.MM.yyyy";
    fs.LongTimeFormat = L"hh:nn:ss";
    DateFormatSettings = fs;
  }

 private:
  TDateFormatSettings saved_;
};

// Converts with the inspector's order handling: bytes as stored.
inline String Show(const TDataTypeConverter& c, TBytes bytes, TByteOrder order = boLittleEndian,
                   TIntegerDisplay display = idDecimal, int32_t* byteCount = nullptr) {
  if (HasByteOrder(c.SupportedByteOrders(), order)) c.ChangeByteOrder(bytes, order);
  String s;
  int32_t n = -1;
  c.BytesToStr(s, bytes, display, n);
  if (byteCount) *byteCount = n;
  return s;
}

// Bytes as they would be stored.
inline TBytes Store(const TDataTypeConverter& c, const String& text, TByteOrder order = boLittleEndian,
                    TIntegerDisplay display = idDecimal) {
  TBytes b;
  c.StrToBytes(b, text, display);
  if (HasByteOrder(c.SupportedByteOrders(), order)) c.ChangeByteOrder(b, order);
  return b;
}

// The message of the exception a call raises, or "(no exception)".
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return Narrow(e.Message);
  }
  return "(no exception)";
}
