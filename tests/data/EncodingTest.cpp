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
  // A character no byte maps to becomes 0.
  EXPECT_EQ(enc.GetBytes(String(L"\u4E2D")), std::vector<uint8_t>{0});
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
