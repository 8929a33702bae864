// The AnsiChar row over the data model's single-byte encodings (the built-in
// Macintosh and EBCDIC tables, which every build has).
#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/XmEncodingAdapter.h"

namespace {

TXmEncoding BuiltIn(bool mac) {
  TCharMap map;
  TControlChars controls;
  if (mac)
    GetBuiltInMacCharMap(map, controls);
  else
    GetBuiltInEbcdicCharMap(map, controls);
  return TXmEncoding(map, mac ? L"Macintosh" : L"EBCDIC");
}

TEST(XmEncodingAdapter, BytesAndCharactersOfTheBuiltInSets) {
  const TXmEncoding mac = BuiltIn(true), ebcdic = BuiltIn(false);
  // Values of the published Mac OS Roman and EBCDIC 500 tables.
  const struct {
    const TXmEncoding* set;
    uint8_t byte;
    wchar_t ch;
  } cases[] = {
      {&mac, 0x41, L'A'},           {&mac, 0x80, L'\u00C4'},      {&mac, 0xA5, L'\u2022'},
      {&mac, 0xD2, L'\u201C'},      {&mac, 0xDB, L'\u20AC'},      {&mac, 0x00, L'\0'},
      {&ebcdic, 0xC1, L'A'},        {&ebcdic, 0x81, L'a'},        {&ebcdic, 0x4A, L'['},
      {&ebcdic, 0x5A, L']'},        {&ebcdic, 0xF0, L'0'},        {&ebcdic, 0x40, L' '},
      {&ebcdic, 0x9F, L'\u00A4'},
  };
  for (const auto& c : cases) {
    TXmEncodingAdapter adapter(*c.set);
    EXPECT_EQ(adapter.GetString(TBytes{c.byte}), String(1, c.ch)) << int(c.byte);
    EXPECT_EQ(ToHex(adapter.GetBytes(std::wstring_view(&c.ch, 1))), ToHex(TBytes{c.byte})) << int(c.byte);
  }
}

TEST(XmEncodingAdapter, EveryByteRoundTripsAndMissingCharactersGiveNoByte) {
  for (bool isMac : {true, false}) {
    const TXmEncoding set = BuiltIn(isMac);
    TXmEncodingAdapter adapter(set);
    TBytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    const String text = adapter.GetString(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(adapter.GetBytes(text), all) << isMac;
    // Cyrillic, CJK, a lone surrogate and the replacement character are in
    // neither set: the bytes of the characters around them stay, nothing
    // stands in for them ("?" or byte 0 would write a wrong byte).
    const TBytes ab = adapter.GetBytes(L"A");
    const TBytes bytes = adapter.GetBytes(L"A\u0416\u4E2D\xD800\uFFFDA");
    EXPECT_EQ(ToHex(bytes), ToHex(TBytes{ab[0], ab[0]})) << isMac;
  }
  // The euro sign is in the Macintosh set but not in EBCDIC 500.
  const TXmEncoding ebcdic = BuiltIn(false);
  EXPECT_TRUE(TXmEncodingAdapter(ebcdic).GetBytes(L"\u20AC").empty());
}

TEST(XmEncodingAdapter, TheAnsiCharRowRefusesCharactersTheSetLacks) {
  const TXmEncoding ebcdic = BuiltIn(false);
  TXmEncodingAdapter adapter(ebcdic);
  TAnsiCharConverter c;
  c.Encoding = &adapter;
  EXPECT_EQ(Show(c, Hex("C1")), L"A");
  EXPECT_EQ(Show(c, Hex("00")), L"");
  EXPECT_EQ(ToHex(Store(c, L"a")), "81");
  EXPECT_EQ(ToHex(Store(c, L"")), "00");
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, L"\u20AC"); }),
            "\"\u20AC\" is not a valid \"AnsiChar / char8_t\"-value");

  // Through the inspector: an edit in the document's set writes its byte.
  TDataInspector inspector;
  TBytes written;
  inspector.OnWriteData = [&](TObject*) {
    written = TBytes(inspector.Data().begin() + inspector.Position(), inspector.Data().end());
    return true;
  };
  inspector.SetAnsiCharEncoding(&adapter);
  int row = -1;
  for (auto make : BuiltInDataTypeConverters()) {
    auto conv = make();
    if (conv->TypeName == L"AnsiChar / char8_t") {
      inspector.AddDataTypeConverter(*conv);
      row = inspector.GetDataTypeConverterCount() - 1;
    }
  }
  ASSERT_GE(row, 0);
  inspector.SetData(Hex("5A 40"), 0);
  EXPECT_EQ(inspector.GetDataAsStr(row), L"]");
  inspector.SetDataAsStr(row, L"[");
  EXPECT_EQ(ToHex(TBytes(written.begin(), written.begin() + 1)), "4A");
  EXPECT_THROW(inspector.SetDataAsStr(row, L"\u0416"), EDTCInvalidConversion);
  EXPECT_EQ(inspector.GetDataAsStr(row), L"[");
}

}  // namespace
