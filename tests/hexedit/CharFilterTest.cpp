// The character filter: typed values and ranges, the presets, the stored
// form, and the characters the text column shows and copying gives.
#include <gtest/gtest.h>

#include "data/XmCharFilter.h"
#include "hexedit/XmHexEditText.h"

namespace {

TControlChars Values(std::initializer_list<int> list) {
  TControlChars v{};
  for (int b : list) v[static_cast<size_t>(b)] = true;
  return v;
}

TControlChars Range(int from, int to) {
  TControlChars v{};
  for (int b = from; b <= to; ++b) v[static_cast<size_t>(b)] = true;
  return v;
}

TControlChars Union(TControlChars a, const TControlChars& b) {
  for (size_t i = 0; i < 256; ++i) a[i] = a[i] || b[i];
  return a;
}

// Latin-1 as a character set: the character is the byte; 00-1F and 7F-9F
// are its control characters.
void Latin1(TCharMap& map, TControlChars& controls) {
  for (int b = 0; b < 256; ++b) {
    map[static_cast<size_t>(b)] = static_cast<wchar_t>(b);
    controls[static_cast<size_t>(b)] = b < 0x20 || (b >= 0x7F && b < 0xA0);
  }
}

}  // namespace

TEST(CharFilter, TypedValuesAndRanges) {
  struct {
    const wchar_t* text;
    TControlChars values;
  } cases[] = {
      {L"00-1F, 7F", Union(Range(0, 0x1F), Values({0x7F}))},
      {L"7f", Values({0x7F})},
      {L"A", Values({0x0A})},
      {L"1f-00", Range(0, 0x1F)},            // either end first
      {L"00 - 03 ; 10\t20", Union(Range(0, 3), Values({0x10, 0x20}))},
      {L" 80-9F,,FF ", Union(Range(0x80, 0x9F), Values({0xFF}))},
      {L"", TControlChars{}},
      {L"00-FF", Range(0, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseByteRanges(c.text), c.values) << StringToUtf8(c.text);
  for (const wchar_t* bad : {L"100", L"G0", L"00-", L"-1F", L"00-1F-2F", L"0x1F", L"00..1F"})
    EXPECT_THROW(ParseByteRanges(bad), EConvertError) << StringToUtf8(bad);
  try {
    ParseByteRanges(L"00-1F, 7G");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message.find(L"\"7G\""), String::npos);  // names the bad item
  }
}

TEST(CharFilter, RangesAsTextParseBack) {
  EXPECT_EQ(FormatByteRanges(Union(Range(0, 0x1F), Values({0x7F}))), L"00-1F, 7F");
  EXPECT_EQ(FormatByteRanges(Values({0, 2, 3, 0xFF})), L"00, 02-03, FF");
  EXPECT_EQ(FormatByteRanges(TControlChars{}), L"");
  EXPECT_EQ(FormatByteRanges(Range(0, 255)), L"00-FF");
  // Any set survives the way through its text and through its stored form.
  uint32_t x = 5;
  for (int round = 0; round < 200; ++round) {
    TControlChars v{};
    for (auto&& b : v) b = ((x = x * 1664525 + 1013904223) >> 29) == 0;
    EXPECT_EQ(ParseByteRanges(FormatByteRanges(v)), v);
    EXPECT_EQ(UnpackCharFilter(PackCharFilter(v)), v);
  }
  const TPackedCharFilter packed = PackCharFilter(Values({0, 9, 255}));
  EXPECT_EQ(packed[0], 0x01);
  EXPECT_EQ(packed[1], 0x02);
  EXPECT_EQ(packed[31], 0x80);
}

TEST(CharFilter, UserFiltersPerCharacterSet) {
  TControlChars got;
  EXPECT_FALSE(UserCharFilter(1, got));
  SetUserCharFilter(1, Values({0x41}));
  ASSERT_TRUE(UserCharFilter(1, got));
  EXPECT_EQ(got, Values({0x41}));
  EXPECT_FALSE(UserCharFilter(0, got));
  EXPECT_FALSE(UserCharFilter(4, got));
  SetUserCharFilter(7, Values({1}));  // no such set: ignored
  ClearUserCharFilter(1);
  EXPECT_FALSE(UserCharFilter(1, got));
}

// Byte values x filter x the character the text column shows and the one
// copied text holds.
TEST(CharFilter, ShownAndCopiedCharacters) {
  TCharMap latin1;
  TControlChars latin1Controls;
  Latin1(latin1, latin1Controls);
  TCharMap mac;
  TControlChars macControls;
  GetBuiltInMacCharMap(mac, macControls);
  TCharMap ebcdic;
  TControlChars ebcdicControls;
  GetBuiltInEbcdicCharMap(ebcdic, ebcdicControls);

  enum Set { L1, Mac, Ebc };
  const TCharMap* maps[] = {&latin1, &mac, &ebcdic};
  const TControlChars* controls[] = {&latin1Controls, &macControls, &ebcdicControls};
  struct {
    Set set;
    TCharFilterPreset preset;
    uint8_t byte;
    wchar_t shown, copied;
  } cases[] = {
      {L1, TCharFilterPreset::PrintableAscii, 0x41, L'A', L'A'},
      {L1, TCharFilterPreset::PrintableAscii, 0x20, L' ', L' '},
      {L1, TCharFilterPreset::PrintableAscii, 0x7E, L'~', L'~'},
      {L1, TCharFilterPreset::PrintableAscii, 0x7F, L'.', L'.'},
      {L1, TCharFilterPreset::PrintableAscii, 0xE4, L'.', L'.'},
      {L1, TCharFilterPreset::PrintableAscii, 0x00, L'.', L'.'},
      {L1, TCharFilterPreset::AllButControlChars, 0xE4, L'\u00E4', L'\u00E4'},
      {L1, TCharFilterPreset::AllButControlChars, 0x85, L'.', L'.'},
      {L1, TCharFilterPreset::AllButControlChars, 0x09, L'.', L'.'},
      {L1, TCharFilterPreset::All, 0x09, L'\t', L'\t'},
      {L1, TCharFilterPreset::All, 0x85, L'\u0085', L'\u0085'},
      // NUL shown as itself still leaves the clipboard as the replacement.
      {L1, TCharFilterPreset::All, 0x00, L'\0', L'\uFFFD'},
      // EBCDIC: C1 is "A", printable ASCII although its byte is not.
      {Ebc, TCharFilterPreset::PrintableAscii, 0xC1, L'A', L'A'},
      {Ebc, TCharFilterPreset::PrintableAscii, 0x41, L'.', L'.'},
      {Ebc, TCharFilterPreset::All, 0x41, ebcdic[0x41], ebcdic[0x41]},
      // Macintosh: 80 is "Ä", beyond ASCII.
      {Mac, TCharFilterPreset::PrintableAscii, 0x80, L'.', L'.'},
      {Mac, TCharFilterPreset::AllButControlChars, 0x80, L'\u00C4', L'\u00C4'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " preset " << static_cast<int>(c.preset) << " byte "
                                    << static_cast<int>(c.byte));
    TXmHexTextFormats f;
    f.SetCharMap(*maps[c.set]);
    f.SetCharFilter(CharFilterPreset(c.preset, *maps[c.set], *controls[c.set]));
    EXPECT_EQ(f.BytesToChars(&c.byte, 1, TXmHexTextFormats::cmDisplay), String(1, c.shown));
    EXPECT_EQ(f.BytesToChars(&c.byte, 1, TXmHexTextFormats::cmCopyFiltered), String(1, c.copied));
    // Copying without a chosen filter keeps every character.
    const wchar_t plain = (*maps[c.set])[c.byte];
    EXPECT_EQ(f.BytesToChars(&c.byte, 1, TXmHexTextFormats::cmCopy), String(1, plain ? plain : L'\uFFFD'));
  }
}

TEST(CharFilter, FilteredCopyReportsOnlyReplacedNuls) {
  TCharMap map;
  TControlChars controls;
  Latin1(map, controls);
  TXmHexTextFormats f;
  f.SetCharMap(map);
  const uint8_t bytes[] = {0x00, 0x41, 0x01};
  bool replaced = true;
  // NUL hidden as ".": nothing was replaced for the clipboard's sake.
  f.SetCharFilter(controls);
  EXPECT_EQ(f.BytesToChars(bytes, 3, TXmHexTextFormats::cmCopyFiltered, &replaced), L".A.");
  EXPECT_FALSE(replaced);
  f.SetCharFilter(TControlChars{});
  EXPECT_EQ(f.BytesToChars(bytes, 3, TXmHexTextFormats::cmCopyFiltered, &replaced), L"\uFFFDA\u0001");
  EXPECT_TRUE(replaced);
  // A new map drops the dots until the filter is set again, in both maps.
  f.SetCharFilter(controls);
  f.SetCharMap(map);
  EXPECT_EQ(f.BytesToChars(bytes + 1, 2, TXmHexTextFormats::cmCopyFiltered), L"A\u0001");
}
