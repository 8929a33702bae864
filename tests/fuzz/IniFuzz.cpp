// A settings file from anywhere (a portable copy's INI file): decoded, parsed,
// its values read as the types the settings store reads, and the stored
// forms checked to survive a write and a second parse.
#include "FuzzSupport.h"
#include "foundation/XmMemIniFile.h"
#include "foundation/XmPersistentConfig.h"

namespace {

// One typed reading of a stored text, as the settings store reads it; only
// the store's own errors. Each reading that succeeds gives text that reads
// back the same.
void ReadAs(int kind, const String& text) {
  using kovfuzz::Check;
  using kovfuzz::Refused;
  double d = 0;
  switch (kind) {
    case 0: {
      String decoded;
      if (!Refused<EPersistentConfig, ERangeError>([&] { decoded = DecodeString(text); }))
        Check(DecodeString(EncodeString(decoded)) == decoded, "string encoding round trip", text);
      break;
    }
    case 1: {
      int64_t i = 0;
      if (!Refused<EConvertError>([&] { i = ParseConfigInt64(text); }))
        Check(ParseConfigInt64(IntToStr(i)) == i, "integer round trip", text);
      break;
    }
    case 2:
      if (!Refused<EConvertError>([&] { d = ParseConfigFloat(text); }))
        Check(FormatConfigFloat(ParseConfigFloat(FormatConfigFloat(d))) == FormatConfigFloat(d),
              "float text changes when read again", text);
      break;
    case 3: Refused<EConvertError, ERangeError>([&] { (void)ParseConfigCurrency(text); }); break;
    case 4:
      if (!Refused<EConvertError>([&] { d = ParseConfigDate(text); }))
        Check(ParseConfigDate(FormatConfigDate(d)) == d, "date round trip", text);
      break;
    case 5:
      if (!Refused<EConvertError>([&] { d = ParseConfigTime(text); }))
        Check(ParseConfigTime(FormatConfigTime(d)) == d, "time round trip", text);
      break;
    case 6:
      if (!Refused<EConvertError>([&] { d = ParseConfigDateTime(text); }))
        Check(ParseConfigDateTime(FormatConfigDateTime(d)) == d, "date-time round trip", text);
      break;
    default: {
      uint8_t bytes[64];
      const size_t n = text.size() / 2;
      if (n <= sizeof bytes && ConfigHexToBinary(text, bytes, n))
        Check(SameText(BinaryToConfigHex(bytes, n), text), "binary round trip", text);
      break;
    }
  }
}

bool HasLoneSurrogate(const String& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    else if (s[i] >= 0xD800 && s[i] <= 0xDFFF) return true;
  }
  return false;
}

}  // namespace

// The first input byte: bit 0 case-sensitive names, bits 1 and 2 the two
// write-back checks (each on half the inputs, which keeps the run fast), the
// rest the first value's type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovfuzz::TInput in(data, size);
  const uint8_t flags = in.Byte();
  TMemIniFile ini;
  ini.CaseSensitive = flags & 1;
  ini.SetText(TMemIniFile::DecodeBytes(in.Rest()));
  // Each value is read as one type, rotating through the types.
  int kind = flags >> 3;
  for (const String& section : ini.ReadSections()) {
    kovfuzz::Check(ini.SectionExists(section), "listed section not found", section);
    for (const String& name : ini.ReadSection(section)) {
      kovfuzz::Check(ini.ValueExists(section, name), "listed value not found", name);
      ReadAs(kind++ % 8, ini.ReadString(section, name, L""));
    }
  }
  if (flags & 2) {
    // What the program writes back parses to the same settings.
    const String text = ini.GetText();
    TMemIniFile again;
    again.CaseSensitive = ini.CaseSensitive;
    again.SetText(text);
    kovfuzz::Check(again.GetText() == text, "settings text changes when read again", text);
  }
  if (flags & 4) {
    // A value stored in its encoded form survives the file (UTF-8 has no form
    // for a lone surrogate: such a value or section name is left out).
    const auto sections = ini.ReadSections();
    const String section = sections.empty() ? String(L"Fuzz") : sections.front();
    const String value = in.Text().substr(0, 64);
    ini.WriteString(section, L"FuzzValue", EncodeString(value));
    TMemIniFile reread;
    reread.CaseSensitive = ini.CaseSensitive;
    reread.SetText(TMemIniFile::DecodeBytes(ini.EncodeBytes()));
    if (!HasLoneSurrogate(value) && !HasLoneSurrogate(section))
      kovfuzz::Check(DecodeString(reread.ReadString(section, L"FuzzValue", L"")) == value, "stored value changed",
                     value);
  }
  return 0;
}
