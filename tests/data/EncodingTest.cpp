#include <gtest/gtest.h>

#include "data/XmEncodings.h"

namespace {

TEST(XmEncoding, ConvertsThroughTheMapAndItsInverse) {
  TCharMap mac;
  TControlChars ctl;
  GetBuiltInMacCharMap(mac, ctl);
  TXmEncoding enc(mac, L"");
  EXPECT_EQ(enc.EncodingName(), L"");
  EXPECT_TRUE(enc.GetPreamble().empty());
  EXPECT_TRUE(enc.IsSingleByte());
  // Round trip of every byte whose character is unique in the map.
  for (int b = 0; b < 256; ++b) {
    uint8_t in = static_cast<uint8_t>(b);
    String s = enc.GetString(&in, 1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(enc.GetBytes(s), std::vector<uint8_t>{in}) << b;
  }
  EXPECT_EQ(enc.GetString(std::vector<uint8_t>{0x80, 0xBD}.data(), 2), String(L"\u00C4\u2126"));
  // No more bytes than there is room for.
  uint8_t out[2] = {9, 9};
  EXPECT_EQ(enc.GetBytes(L"abc", 3, out, 2), 2);
  EXPECT_EQ(out[1], 'b');
  auto clone = enc.Clone();
  EXPECT_EQ(clone->GetBytes(String(L"\u00C4")), std::vector<uint8_t>{0x80});
}

TEST(XmEncoding, TheHighestByteWinsForSharedCharacters) {
  TCharMap map;
  GetIdentityCharMap(map);
  map[0x10] = L'A';
  map[0xF0] = L'A';
  TXmEncoding enc(map, L"test");
  EXPECT_EQ(enc.GetBytes(String(L"A")), std::vector<uint8_t>{0xF0});
  EXPECT_EQ(enc.EncodingName(), L"test");
}

TEST(XmEncoding, CharactersToBytesThroughTheInverseMap) {
  TCharMap map;
  GetIdentityCharMap(map);
  map[0x80] = 0x20AC;
  map[0x81] = 0;
  map[0x82] = L'A';
  const TXmEncoding enc(map, L"test");
  struct Case {
    wchar_t c;
    bool found;
    uint8_t byte;
  } cases[] = {
      {L'A', true, 0x82},    // the highest of 0x41 and 0x82
      {L'B', true, 0x42},
      {0x20AC, true, 0x80},
      {L'\0', true, 0x81},   // a real character of this set, not a stand-in
      {0x0080, false, 0},    // its byte now stands for the euro sign
      {0x4E00, false, 0},
      {0xD800, false, 0},
  };
  for (const Case& c : cases) {
    uint8_t b = 0x5A;
    EXPECT_EQ(enc.TryCharToByte(c.c, b), c.found) << int(c.c);
    EXPECT_EQ(b, c.found ? c.byte : 0x5A) << int(c.c);
  }
}

// A character the set lacks is refused with a message naming it and the
// set; no byte 0 stands in for it, whatever the text around it.
TEST(XmEncoding, CharactersTheSetLacksAreRefusedByName) {
  TCharMap mac;
  TControlChars ctl;
  GetBuiltInMacCharMap(mac, ctl);
  mac[0x7F] = 0x2302;  // so that no byte stands for U+007F
  const TXmEncoding named(mac, L"Macintosh");
  const TXmEncoding unnamed(mac, L"");
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {L"\u4E2D", L"\"\u4E2D\" (U+4E2D)"},
      {L"ok\u20ACx\u4E2D", L"\"\u4E2D\" (U+4E2D)"},  // the euro sign is 0xDB of the set
      {L"a\xD83D\xDE00" L"b", L"\"\xD83D\xDE00\" (U+1F600)"},  // one character, two units
      {L"\xD83D", L"U+D83D"},                          // half a pair
      {L"\xDE00z", L"U+DE00"},
      {L"\x7F", L"U+007F"},
      {L"\x85", L"U+0085"},
  };
  for (const Case& c : cases) {
    const String text = c.text;
    std::vector<uint8_t> out(text.size(), 0x77);
    String message;
    try {
      named.GetBytes(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
    } catch (const EEncodingError& e) {
      message = e.Message;
    }
    EXPECT_EQ(message, String(L"The character ") + c.shown +
                           L" does not exist in the character set \"Macintosh\": no byte stands for it.")
        << StringToUtf8(text);
    EXPECT_THROW(named.GetBytes(text), EEncodingError);
    try {
      unnamed.GetBytes(text);
      ADD_FAILURE() << StringToUtf8(text);
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message, String(L"The character ") + c.shown +
                               L" does not exist in the character set: no byte stands for it.");
    }
  }
  // Only the characters that are converted are looked at.
  uint8_t one = 0;
  EXPECT_EQ(named.GetBytes(L"a\u4E2D", 2, &one, 1), 1);
  EXPECT_EQ(one, 'a');
  EXPECT_EQ(named.Clone()->GetBytes(String(L"\u20AC")), std::vector<uint8_t>{0xDB});
  EXPECT_THROW(named.Clone()->GetBytes(String(L"\u4E2D")), EEncodingError);
}

TEST(XmEncoding, NamesOfTheCharacterSets) {
  EXPECT_EQ(CharSetDisplayName(0), L"Windows (ANSI)");
  EXPECT_EQ(CharSetDisplayName(1), L"DOS/IBM-ASCII (OEM)");
  EXPECT_EQ(CharSetDisplayName(2), L"Macintosh");
  EXPECT_EQ(CharSetDisplayName(3), L"EBCDIC");
  EXPECT_EQ(CharSetDisplayName(4), L"");
  EXPECT_EQ(CharSetDisplayName(-1), L"");
}

TEST(BuiltInTables, EbcdicLettersDigitsAndControls) {
  TCharMap map;
  TControlChars ctl;
  GetBuiltInEbcdicCharMap(map, ctl);
  EXPECT_EQ(map[0xC1], L'A');
  EXPECT_EQ(map[0x81], L'a');
  EXPECT_EQ(map[0xF9], L'9');
  EXPECT_EQ(map[0x40], L' ');
  int controls = 0;
  for (bool c : ctl) controls += c;
  EXPECT_EQ(controls, 38);
  EXPECT_TRUE(ctl[0x25]);
  EXPECT_FALSE(ctl[0x04]);
}

}  // namespace
