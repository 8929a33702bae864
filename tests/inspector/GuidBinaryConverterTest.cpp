/*
 * Checks the text forms of a single byte as eight binary digits and of sixteen bytes as a GUID, in
 * both directions and with the exact messages for refused input. Show turns bytes into text and
 * Store turns text into bytes, so the same values can be followed both ways. The multi-byte binary
 * text functions are tested directly, without a converter.
 */
#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/DataTypeConversion.h"

namespace {

TEST(BinaryConverter, BothDirections) {
  TBinaryConverter c;
  int32_t n = 0;
  EXPECT_EQ(Show(c, Hex("48"), boLittleEndian, idDecimal, &n), L"01001000");
  EXPECT_EQ(n, 1);
  // Only the first byte is shown, even when more follow.
  EXPECT_EQ(Show(c, Hex("00 FF")), L"00000000");
  EXPECT_EQ(Show(c, Hex("FF")), L"11111111");
  EXPECT_THROW(Show(c, TBytes()), EDTCInvalidConversion);
  struct Case {
    const wchar_t* text;
    const char* expected;
  };
  const Case good[] = {{L"1 0 1 0 1 0 1 0", "AA"}, {L"0100 1000", "48"}, {L" 00000001\t", "01"},
                       {L"11111111", "FF"}};
  for (const Case& t : good) EXPECT_EQ(ToHex(Store(c, t.text)), t.expected) << Narrow(t.text);
  // White space may stand anywhere between the digits, but the digits must number exactly eight:
  // five, sixteen or none are refused, and so is a 0b prefix.
  const wchar_t* bad[] = {L"10101", L"0100100001001000", L"", L"1010101a", L"2", L"0b01001000"};
  for (const wchar_t* text : bad)
    EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, text); }), "Exactly 8 bits have to be provided.")
        << Narrow(text);
}

TEST(BinaryConverter, TextOfSeveralBytes) {
  const uint8_t bytes[] = {0x48, 0x01};
  // Each byte is written with its highest bit first, and a space separates the bytes.
  EXPECT_EQ(DataTypeConversion::BytesToBinaryText(bytes, 2), L"01001000 00000001");
  EXPECT_EQ(DataTypeConversion::BytesToBinaryText(bytes, 0), L"");
  std::vector<uint8_t> out;
  EXPECT_TRUE(DataTypeConversion::TryBinaryTextToBytes(L"01001000 00000001", out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x48, 0x01}));
}

TEST(GuidConverter, BytesToText) {
  TGUIDConverter c;
  int32_t n = 0;
  // In little-endian order the first three groups are numbers of 4, 2 and 2 bytes with their bytes
  // reversed, so 33 22 11 00 reads 00112233. The last eight bytes keep their order in either case.
  EXPECT_EQ(Show(c, Hex("33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF"), boLittleEndian, idDecimal, &n),
            L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(n, 16);
  EXPECT_EQ(Show(c, Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"), boBigEndian),
            L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(Show(c, Hex("71 56 02 73 B6 91 3C 47 B0 EE 6E AB 6F D0 E6 DE")),
            L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}");
  // One byte short of a GUID: the message lists the bytes that were there.
  TBytes fifteen(15, 0xAB);
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Show(c, fifteen, boBigEndian); }),
            "The bytes \"" + ToHex(fifteen) + "\" cannot be converted into a valid value of type \"GUID\"");
}

TEST(GuidConverter, TextToBytes) {
  TGUIDConverter c;
  struct Case {
    const wchar_t* text;
    TByteOrder order;
    const char* expected;
  };
  // Braces are optional, letter case does not matter, and white space is accepted both outside and
  // inside the braces.
  const Case good[] = {
      {L"00112233-4455-6677-8899-aabbccddeeff", boLittleEndian, "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF"},
      {L"00112233-4455-6677-8899-aabbccddeeff", boBigEndian, "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"},
      {L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", boLittleEndian, "71 56 02 73 B6 91 3C 47 B0 EE 6E AB 6F D0 E6 DE"},
      {L" { 73025671-91b6-473c-b0ee-6eab6fd0e6de }\n", boLittleEndian,
       "71 56 02 73 B6 91 3C 47 B0 EE 6E AB 6F D0 E6 DE"},
  };
  for (const Case& t : good) EXPECT_EQ(ToHex(Store(c, t.text, t.order)), t.expected) << Narrow(t.text);
  // Length alone does not decide: the text starting 0011223-34455 has the right 36 characters, but
  // its first hyphen stands one place early. Braces must come as a pair, and they do not make the
  // hyphens optional.
  const wchar_t* bad[] = {
      L"",
      L"00112233-4455-6677-8899-aabbccddeef",       // 35
      L"00112233-4455-6677-8899-aabbccddeeff0",     // 37
      L"{00112233-4455-6677-8899-aabbccddeeff",     // one brace
      L"(00112233-4455-6677-8899-aabbccddeeff)",
      L"00112233-4455-6677-8899_aabbccddeeff",
      L"0011223-34455-6677-8899-aabbccddeeff",
      L"00112233-4455-6677-8899-aabbccddeegg",
      L"{00112233445566778899aabbccddeeff}",
  };
  for (const wchar_t* text : bad)
    EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, text); }),
              InvalidValueMessage(text, L"GUID"))
        << Narrow(text);
}

}  // namespace
