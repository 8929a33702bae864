#pragma once
// Every built-in row of the data inspector, and the property both inspector
// targets check: what a row shows can be typed back and shows the same.
#include <algorithm>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/X86AssemblyConverter.h"

namespace kovfuzz {

// The first 256 characters as single bytes, so the AnsiChar row has a
// character set without depending on the document's encodings.
class TLatin1 : public TSingleByteEncoding {
 public:
  String GetString(const TBytes& bytes) const override { return String(bytes.begin(), bytes.end()); }
  TBytes GetBytes(std::wstring_view text) const override {
    TBytes b;
    for (wchar_t c : text)
      if (c < 256) b.push_back(static_cast<uint8_t>(c));
    return b;
  }
};

inline const std::vector<std::unique_ptr<TDataTypeConverter>>& Rows() {
  static TLatin1 latin1;
  static const auto rows = [] {
    std::vector<std::unique_ptr<TDataTypeConverter>> r;
    for (auto make : BuiltInDataTypeConverters()) {
      r.push_back(make());
      if (auto* ansi = dynamic_cast<TAnsiCharConverter*>(r.back().get())) ansi->Encoding = &latin1;
    }
    return r;
  }();
  return rows;
}

// The first input byte picks the regional date forms, the second the row,
// the number display (bit 7) and the byte order (bit 6).
inline const TDataTypeConverter& PickRow(TInput& in, TIntegerDisplay& display, TByteOrder& order) {
  UseDateSettings(in.Byte());
  const uint8_t pick = in.Byte();
  display = pick & 0x80 ? idHexUpperCase : idDecimal;
  order = pick & 0x40 ? boBigEndian : boLittleEndian;
  return *Rows()[pick % Rows().size()];
}

inline bool IsAssembly(const TDataTypeConverter& row) { return dynamic_cast<const Tx86AssemblyConverter*>(&row); }

// The largest doubles show, with fifteen digits, as a number beyond the
// largest double, which reads as an overflow.
inline bool ShownBeyondLargestDouble(const String& shown) {
  return shown == L"1.79769313486232E308" || shown == L"-1.79769313486232E308";
}

// Text the row showed for some bytes: typed back it gives bytes the row shows
// with the same text. Not for the rows whose shown text is no typed form:
// infinities and NaN, a UTF-8 character with its code point, negative signed
// integers in hexadecimal (typed hexadecimal is a magnitude), instructions,
// dates with two-digit years.
inline void CheckShownTextTypesBack(const TDataTypeConverter& row, const String& shown, TIntegerDisplay display) {
  if (IsAssembly(row) || dynamic_cast<const TUTF8CodePointConverter*>(&row)) return;
  // A two-digit year reads as within the century window, not as shown.
  if (dynamic_cast<const TDateTimeConverterBase*>(&row) && DateFormatSettings.ShortDateFormat.find(L"yyyy") == String::npos)
    return;
  if (display != idDecimal && dynamic_cast<const TSIntegerConverter*>(&row)) return;
  if (dynamic_cast<const TFloatConverter*>(&row) && (shown == L"NaN" || shown == L"+Inf" || shown == L"-Inf")) return;
  const auto typeBack = [&](const String& text) {
    TBytes typed;
    if (Refused<Exception>([&] { row.StrToBytes(typed, text, display); })) {
      if (!ShownBeyondLargestDouble(text)) Fail("shown text refused", row.TypeName + L": " + text);
      return text;
    }
    String again;
    int32_t count = 0;
    if (Refused<Exception>([&] { row.BytesToStr(again, typed, display, count); }))
      Fail("typed bytes refused", row.TypeName + L": " + text);
    return again;
  };
  String again = typeBack(shown);
  // A time of day that shows as 0:00:00 but holds milliseconds types back as
  // midnight, which shows as the date alone; from there the text holds.
  if (again != shown && dynamic_cast<const TDateTimeConverterBase*>(&row)) {
    Check(typeBack(again) == again, "date text changes when typed back", row.TypeName + L": " + again);
    return;
  }
  Check(again == shown, "text changes when typed back", row.TypeName + L": " + shown + L" -> " + again);
}

}  // namespace kovfuzz
