// Offset and byte texts: every expected string below is worked out by hand
// from the digit and grouping rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "hexedit/XmHexEditText.h"

namespace {

// Length counts from Start, so the range covers Start up to but not including Start + Length: {12,
// 2} is the bytes 12 and 13, and a Length of 0 covers nothing.
struct TRange {
  int64_t Start;
  int64_t Length;
};

using Bytes = std::vector<uint8_t>;

TEST(DigitCountTest, CountsDigitsPerBase) {
  struct Case {
    // Unsigned, because the last row needs 2^64 - 1, which no signed 64-bit value can hold.
    uint64_t Value;
    int Oct, Dec, Hex;
  } cases[] = {
      {1, 1, 1, 1},
      {7, 1, 1, 1},
      {8, 2, 1, 1},
      {10, 2, 2, 1},
      {16, 2, 2, 2},
      {255, 3, 3, 2},
      {4096, 5, 4, 4},                       // 0o10000, 0x1000
      {4294967296ull, 11, 10, 9},            // 2^32: 0o40000000000, 0x100000000
      {std::numeric_limits<uint64_t>::max(), 22, 20, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(DigitCountOct(c.Value), c.Oct);
    EXPECT_EQ(DigitCountDec(c.Value), c.Dec);
    EXPECT_EQ(DigitCountHex(c.Value), c.Hex);
  }
  EXPECT_EQ(DigitCount(2, 255), 8);
  // 9 is 100 in base 3, the smallest value with three digits, so a count that is one short at
  // exact powers shows up here.
  EXPECT_EQ(DigitCount(3, 9), 3);
  // The largest signed value is 2^63 - 1, which is 63 one bits.
  EXPECT_EQ(DigitCount(2, std::numeric_limits<int64_t>::max()), 63);
}

TEST(DigitCountTest, ZeroAndOutOfRangeValuesAreRefused) {
  // The exception is caught by hand because its message is compared as well as its type.
  try {
    DigitCountHex(0);
    FAIL() << "no exception";
  } catch (const EInvalidArgument& e) {
    EXPECT_EQ(e.Message, L"The logarithm of 0 is undefined");
  }
  EXPECT_THROW(DigitCountOct(0), EInvalidArgument);
  EXPECT_THROW(DigitCountDec(0), EInvalidArgument);
  EXPECT_THROW(DigitCount(7, 0), EInvalidArgument);
  // A negative value raises a different error from zero: ERangeError, not EInvalidArgument.
  EXPECT_THROW(DigitCount(2, -1), ERangeError);
  // A base that never reaches zero must not hang.
  EXPECT_THROW(DigitCount(1, 5), ERangeError);
}

TEST(OffsetBaseTest, RadixAndLetter) {
  EXPECT_EQ(OffsetBaseRadix(obHex), 16);
  EXPECT_EQ(OffsetBaseRadix(obDec), 10);
  EXPECT_EQ(OffsetBaseRadix(obOct), 8);
  // A value that is none of the three bases gives radix 1 and doesn't raise.
  EXPECT_EQ(OffsetBaseRadix(static_cast<TOffsetBase>(3)), 1);
  EXPECT_STREQ(OffsetBaseLetter(obHex), L"h");
  EXPECT_STREQ(OffsetBaseLetter(obDec), L"d");
  EXPECT_STREQ(OffsetBaseLetter(obOct), L"o");
}

// MinDigits is a lower limit for the digits and doesn't count the sign: -1 with 8 becomes a minus
// and eight digits. Zero still gives one digit when the limit is 0 or negative, and longer numbers
// are not shortened. The sign stands before the padding.
TEST(FormatOffsetTest, Table) {
  struct Case {
    int64_t Value;
    TOffsetBase Base;
    int MinDigits;
    bool Lower;
    const wchar_t* Expected;
  } cases[] = {
      {4096, obHex, 8, false, L"00001000"},
      {4096, obDec, 8, false, L"00004096"},
      {4096, obOct, 8, false, L"00010000"},
      {48879, obHex, 8, true, L"0000beef"},
      {48879, obHex, 8, false, L"0000BEEF"},
      {48879, obDec, 0, true, L"48879"},       // letter case only matters in hex
      {0, obHex, 0, false, L"0"},
      {0, obDec, 0, false, L"0"},
      {0, obOct, 8, false, L"00000000"},
      {0, obHex, -3, false, L"0"},
      {1099511627776, obHex, 8, false, L"10000000000"},  // 2^40 is never cut
      {-1, obDec, 8, false, L"-00000001"},
      {-255, obHex, 4, false, L"-00FF"},
      {511, obOct, 0, false, L"777"},
      {4095, obOct, 0, true, L"7777"},
      {-48879, obHex, 6, true, L"-00beef"},
      {std::numeric_limits<int64_t>::max(), obHex, 0, false, L"7FFFFFFFFFFFFFFF"},
      {-std::numeric_limits<int64_t>::max(), obDec, 0, false, L"-9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TXmHexTextFormats f;
    f.LowerCaseHexLetters = c.Lower;
    EXPECT_EQ(f.FormatOffset(c.Value, c.Base, c.MinDigits), c.Expected);
  }
}

TEST(FormatOffsetTest, OwnBaseUnsignedAndRefusedValues) {
  TXmHexTextFormats f;
  f.OffsetBase = obOct;
  // Without a base argument the formatter's own OffsetBase applies: 64 is 100 in octal, padded to
  // four digits.
  EXPECT_EQ(f.FormatOffset(64, 4), L"0100");
  EXPECT_EQ(f.FormatUnsignedOffset(255, obHex, 4), L"00FF");
  EXPECT_EQ(f.FormatUnsignedOffset(0, obDec, 3), L"000");
  EXPECT_THROW(f.FormatUnsignedOffset(-1, obHex, 4), ERangeError);
  // The smallest 64-bit value has no positive counterpart in its type, so its magnitude can't be
  // formed there and it is refused. The table above therefore stops at minus the maximum.
  EXPECT_THROW(f.FormatOffset(std::numeric_limits<int64_t>::min(), obHex, 0), EAssertionFailed);
}

// Groups are aligned to the data offset, not to the first byte passed in. At offset 6 with groups
// of 4 the phase is 6 mod 4 = 2, so two bytes finish a group before the first space. The keep flag
// adds a final space just when the last byte ends a group: bytes 5 and 6 stop inside one and get
// none.
TEST(GroupedHexTextTest, Table) {
  struct Case {
    int Group;
    int64_t Offset;
    Bytes Data;
    uint8_t Flags;
    const wchar_t* Expected;
  } cases[] = {
      {1, 0, {0x01, 0xAB, 0xFF}, 0, L"01 AB FF"},
      {1, 0, {0x01, 0xAB, 0xFF}, TXmHexTextFormats::htKeepTrailingSeparator, L"01 AB FF "},
      // Phase 2: the first two bytes complete their group.
      {4, 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 0, L"0011 22334455"},
      {4, 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, TXmHexTextFormats::htKeepTrailingSeparator, L"0011 22334455 "},
      // Starts and ends inside one group: no separator at all.
      {4, 5, {0xAA, 0xBB}, TXmHexTextFormats::htKeepTrailingSeparator, L"AABB"},
      {4, 0, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}, 0, L"AABBCCDD EE"},
      {2, 1, {0x01, 0x02, 0x03, 0x04}, 0, L"01 0203 04"},
      {3, 0, {}, TXmHexTextFormats::htKeepTrailingSeparator, L""},
      {4, 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, TXmHexTextFormats::htBlankTemplate, L"             "},
      {16, 32, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, L"000102030405060708090A0B0C0D0E0F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TXmHexTextFormats f;
    // A new formatter already has group size 1, and SetByteGroupSize returns false when nothing
    // changes, so the call is skipped for 1.
    ASSERT_TRUE(c.Group == 1 || f.SetByteGroupSize(c.Group));
    EXPECT_EQ(f.BytesToGroupedHexText(c.Data.data(), c.Offset, static_cast<int>(c.Data.size()), c.Flags),
              c.Expected);
  }
}

// Every group size, phase and count against the rules worked out independently:
// the length from the head, full and tail groups, a space at every group end
// (the last one only with the keep flag), each byte's digits where its group
// puts them, and a blank template of the same length.
TEST(GroupedHexTextTest, LayoutFollowsTheGroupRules) {
  Bytes data(64);
  // The factor 37 is odd, so all 64 bytes differ and a byte shown in the wrong place can't match
  // by chance. The longest run below needs 3 * 16 + 2 = 50 of them.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x3C + 37 * i);
  const wchar_t* digits = L"0123456789ABCDEF";
  for (int g = 1; g <= 16; ++g) {
    TXmHexTextFormats f;
    f.SetByteGroupSize(g);
    for (int phase = 0; phase < g; ++phase) {
      // Starting five whole groups into the data checks that only the offset's remainder by the
      // group size affects the layout.
      const int64_t offset = 5 * static_cast<int64_t>(g) + phase;
      for (int count = 0; count <= 3 * g + 2; ++count) {
        // The head is what completes the group already begun, the tail what begins a last one. For
        // groups of 4, phase 2 and 7 bytes: head 2, one full group, tail 1, so 9 + (4 + 1) + 2 =
        // 16 characters, as in "0011 22334455 66".
        const int head = phase == 0 ? 0 : std::min(g - phase, count);
        const int rest = count - head, full = rest / g, tail = rest % g;
        int length = full * (2 * g + 1);
        if (head > 0) length += 2 * head + (head + phase == g ? 1 : 0);
        if (tail > 0) length += 2 * tail;
        // A zero tail isn't enough: two bytes at phase 1 in groups of 4 are all head and stop at 1
        // + 2 = 3, short of the group end. That case has no final space to keep or drop.
        const bool endsAtGroupEnd = count > 0 && !(head > 0 && head + phase < g) && tail == 0;
        for (uint8_t flags : {uint8_t{0}, TXmHexTextFormats::htKeepTrailingSeparator}) {
          SCOPED_TRACE(testing::Message() << "g " << g << " phase " << phase << " count " << count << " flags "
                                          << int(flags));
          // The length so far includes a space after a last complete group, and without the keep
          // flag that one space is dropped.
          const int expectedLength = endsAtGroupEnd && !flags ? length - 1 : length;
          const String text = f.BytesToGroupedHexText(data.data(), offset, count, flags);
          ASSERT_EQ(static_cast<int>(text.size()), expectedLength);
          // The filler can't occur in hex text, so a position that neither the separator loop nor
          // the digit loop writes makes the comparison fail.
          String expected(static_cast<size_t>(expectedLength), L'#');
          // Each group takes 2 * g + 1 characters, and the phase shortens the first by 2 per
          // missing byte. With g 4 and phase 2 the spaces stand at 9 - 4 - 1 = 4 and 18 - 4 - 1 =
          // 13. The bound leaves out a dropped final space.
          for (int t = 1; t * (2 * g + 1) - 2 * phase - 1 < expectedLength; ++t)
            expected[static_cast<size_t>(t * (2 * g + 1) - 2 * phase - 1)] = L' ';
          for (int i = 0; i < count; ++i) {
            // Two digits for each earlier byte plus one space for each group already finished:
            // with g 4 and phase 2, byte 2 stands at 4 + (2 + 2) / 4 = 5.
            const size_t pos = static_cast<size_t>(2 * i + (i + phase) / g);
            expected[pos] = digits[data[static_cast<size_t>(i)] >> 4];
            expected[pos + 1] = digits[data[static_cast<size_t>(i)] & 15];
          }
          EXPECT_EQ(text, expected);
          if (!flags) {
            EXPECT_TRUE(text.empty() || text.back() != L' ');
          }
          // The template must match the real text in length for both flag settings, so it takes up
          // the same number of characters.
          EXPECT_EQ(f.BytesToGroupedHexText(data.data(), offset, count,
                                            static_cast<uint8_t>(flags | TXmHexTextFormats::htBlankTemplate)),
                    String(static_cast<size_t>(expectedLength), L' '));
        }
      }
    }
  }
}

TEST(GroupedHexTextTest, LowerCaseAndGroupSizeLimits) {
  TXmHexTextFormats f;
  f.LowerCaseHexLetters = true;
  Bytes data{0xAB, 0xCD};
  EXPECT_EQ(f.BytesToGroupedHexText(data.data(), 0, 2, 0), L"ab cd");
  // Sizes outside 1..16 are refused and leave the old size in place. False therefore means no
  // change, which is also the answer below for setting 16 a second time.
  EXPECT_FALSE(f.SetByteGroupSize(0));
  EXPECT_FALSE(f.SetByteGroupSize(17));
  EXPECT_EQ(f.ByteGroupSize(), 1);
  EXPECT_TRUE(f.SetByteGroupSize(16));
  EXPECT_FALSE(f.SetByteGroupSize(16));
}

// Ranges are given in data offsets, here 10..15, and may reach beyond the bytes shown. {0, 11}
// ends with byte 10 and marks just the first one, while {0, 10} ends before it and marks none.
// Both digits of a marked byte are replaced and the group spaces stay. The longest possible length
// must not overflow when the range's end is worked out.
TEST(GroupedHexTextTest, UnreadableBytesShowQuestionMarks) {
  TXmHexTextFormats f;
  f.SetByteGroupSize(2);
  Bytes data{0x10, 0x11, 0x12, 0x13, 0x14, 0x15};  // offsets 10..15
  struct Case {
    std::vector<TRange> Unreadable;
    const wchar_t* Expected;
  } cases[] = {
      {{{12, 2}}, L"1011 ???? 1415"},
      {{{0, 11}, {15, 100}}, L"??11 1213 14??"},
      {{{100, 5}, {0, 10}}, L"1011 1213 1415"},
      {{{0, std::numeric_limits<int64_t>::max()}}, L"???? ???? ????"},
      {{{11, 0}}, L"1011 1213 1415"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(f.BytesToGroupedHexText(data.data(), 10, 6, 0, c.Unreadable), c.Expected);
  }
  // The blank template stays blank.
  EXPECT_EQ(f.BytesToGroupedHexText(data.data(), 10, 6, TXmHexTextFormats::htBlankTemplate, cases[0].Unreadable),
            String(14, L' '));
}

// A map with a euro sign, a NUL character and a second byte for "A".
std::array<wchar_t, 256> TestMap() {
  std::array<wchar_t, 256> map;
  for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<wchar_t>(i);
  map[0x80] = 0x20AC;
  map[0x81] = 0;
  map[0x82] = L'A';
  return map;
}

std::array<bool, 256> ControlFlags() {
  // The braces set all 256 flags to false first, so just 0x00..0x1F and 0x7F end up flagged.
  std::array<bool, 256> flags{};
  for (int i = 0; i < 0x20; ++i) flags[static_cast<size_t>(i)] = true;
  flags[0x7F] = true;
  return flags;
}

TEST(CharMapTest, PlainCopyAndDisplayMaps) {
  TXmHexTextFormats f;
  f.SetCharMap(TestMap());
  f.SetCharFilter(ControlFlags());
  struct Case {
    Bytes Data;
    int Map;
    // A String and not a literal pointer, because the first case holds a NUL inside the text and
    // would otherwise be cut there. Its length is given explicitly for the same reason.
    String Expected;
    bool Filtered;
  } cases[] = {
      {{0x41, 0x81, 0x80}, TXmHexTextFormats::cmPlain, String(L"A\0\x20AC", 3), false},
      {{0x41, 0x81}, TXmHexTextFormats::cmCopy, L"A\xFFFD", true},
      {{0x41, 0x01}, TXmHexTextFormats::cmCopy, L"A\x01", false},
      {{0x01, 0x41, 0x7F}, TXmHexTextFormats::cmDisplay, L".A.", true},
      {{0x41, 0x80}, TXmHexTextFormats::cmDisplay, L"A\x20AC", false},
      {{0x01, 0x7F}, TXmHexTextFormats::cmPlain, L"\x01\x7F", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Map);
    // Preset to the opposite of the expected result, so a call that doesn't write the flag fails
    // the test.
    bool filtered = !c.Filtered;
    EXPECT_EQ(f.BytesToChars(c.Data.data(), static_cast<int>(c.Data.size()), c.Map, &filtered), c.Expected);
    EXPECT_EQ(filtered, c.Filtered);
  }
  // Setting the filter leaves the plain map as it was: the flagged byte 0x01 keeps its character
  // and the NUL at 0x81 is still a NUL.
  EXPECT_EQ(f.PlainMap()[0x01], L'\x01');
  EXPECT_EQ(f.PlainMap()[0x81], L'\0');
  // A new map drops the dots until the flags are applied again.
  f.SetCharMap(TestMap());
  // SetCharMap rebuilds the display map without the filter, so SetCharFilter has to be called
  // after each new map.
  EXPECT_EQ(f.DisplayMap()[0x01], L'\x01');
  f.SetCharFilter(ControlFlags());
  EXPECT_EQ(f.DisplayMap()[0x01], L'.');
}

// The copy and display maps differ from the plain map exactly at NUL
// characters and at flagged bytes, and neither touches the plain map.
TEST(CharMapTest, DerivedMapsChangeOnlyTheirOwnEntries) {
  TXmHexTextFormats f;
  std::array<wchar_t, 256> map = TestMap();
  // Both rules hit this byte: the copy map shows U+FFFD for its NUL, and the display map shows a
  // dot for its flag.
  map[0x02] = 0;  // a flagged byte whose character is also NUL
  std::array<bool, 256> flags = ControlFlags();
  flags[0x80] = true;
  f.SetCharMap(map);
  f.SetCharFilter(flags);
  EXPECT_EQ(f.PlainMap(), map);
  for (size_t b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(f.CopyMap()[b], map[b] == 0 ? wchar_t{0xFFFD} : map[b]);
    // The display map goes by flags alone. Byte 0x81, whose character is NUL but which isn't
    // flagged, stays NUL there, while the copy map replaces it.
    EXPECT_EQ(f.DisplayMap()[b], flags[b] ? L'.' : map[b]);
  }
  // Filtered reports per map what that map replaced.
  const Bytes nulOnly{0x81}, flaggedOnly{0x80}, plainOnly{0x41};
  struct Case {
    const Bytes& Data;
    bool Copy, Display;
  } cases[] = {{nulOnly, true, false}, {flaggedOnly, false, true}, {plainOnly, false, false}};
  for (const Case& c : cases) {
    // Starts as true, so the plain call has to write false itself. The three calls then show that
    // the same byte can count as filtered in one map and not in another.
    bool filtered = true;
    f.BytesToChars(c.Data.data(), 1, TXmHexTextFormats::cmPlain, &filtered);
    EXPECT_FALSE(filtered);
    f.BytesToChars(c.Data.data(), 1, TXmHexTextFormats::cmCopy, &filtered);
    EXPECT_EQ(filtered, c.Copy);
    f.BytesToChars(c.Data.data(), 1, TXmHexTextFormats::cmDisplay, &filtered);
    EXPECT_EQ(filtered, c.Display);
  }
}

TEST(CharTextTest, UnreadableBytesShowAQuestionMark) {
  TXmHexTextFormats f;
  f.SetCharFilter(ControlFlags());
  Bytes data{0x41, 0x00, 0x42, 0x43};  // offsets 20..23
  // The bytes stand at offsets 20..23, so the second and the fourth are hidden. The second would
  // show a dot in the display map, but the question mark takes precedence.
  std::vector<TRange> unreadable{{21, 1}, {23, 5}};
  bool filtered = false;
  EXPECT_EQ(f.BytesToText(data.data(), 20, 4, TXmHexTextFormats::cmDisplay, unreadable, &filtered), L"A?B?");
  // The hidden NUL still counts as filtered: the flag reports the bytes, the marks the source.
  EXPECT_TRUE(filtered);
  std::vector<TRange> none;
  // The same bytes without hidden ranges: the NUL shows its dot, and the flag pointer may be left
  // out.
  EXPECT_EQ(f.BytesToText(data.data(), 20, 4, TXmHexTextFormats::cmDisplay, none), L"A.BC");
}

// Whitespace is skipped wherever it stands, even between the two digits of one byte, so "A B" is
// the single byte 0xAB. An odd last digit becomes the high half of its byte with a low half of
// zero: "ABC" gives 0xAB, 0xC0.
TEST(HexTextToBytesTest, Table) {
  struct Case {
    String Text;
    bool AllowEmpty;
    Bytes Expected;
  } cases[] = {
      {L"  0a Bc\r\n", false, {0x0A, 0xBC}},
      {L"A B", false, {0xAB}},
      {L"ABC", false, {0xAB, 0xC0}},
      {L"ff\tFF", false, {0xFF, 0xFF}},
      {L"   ", true, {}},
      {L"", true, {}},
      {L"0123456789abcdefABCDEF", false, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.Text.begin(), c.Text.end())));
    EXPECT_EQ(TXmHexTextFormats::HexTextToBytes(c.Text, c.AllowEmpty), c.Expected);
  }
}

// No prefix or separator other than whitespace is accepted: the x of "0x10" and the dash of
// "12-34" are invalid digits. A NUL inside the text is an invalid character and not its end, hence
// the explicit length. Text of whitespace alone has no digits and gets the message for empty text.
TEST(HexTextToBytesTest, InvalidTextRaisesWithItsMessage) {
  const String invalid = L"The text contains invalid hexadecimal digits";
  const String empty = L"The text has to contain at least one hexadecimal digit";
  struct Case {
    String Text;
    const String& Message;
  } cases[] = {
      {L"0x10", invalid},
      {L"g", invalid},
      {String(L"12\0", 3), invalid},
      {L"12-34", invalid},
      {L"   ", empty},
      {L"", empty},
  };
  for (const Case& c : cases) {
    try {
      TXmHexTextFormats::HexTextToBytes(c.Text, false);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const EHexConversionError& e) {
      EXPECT_EQ(e.Message, c.Message);
    }
  }
  // The control's error family catches it.
  EXPECT_THROW(TXmHexTextFormats::HexTextToBytes(L"zz", true), EHexEditError);
}

TEST(ByteIndexToHexTextPosTest, TableAndAgreementWithTheText) {
  struct Case {
    int64_t Index;
    int Group;
    int64_t Pos;
  } cases[] = {
      {0, 1, 0}, {1, 1, 3}, {5, 1, 15}, {0, 4, 0}, {3, 4, 6}, {4, 4, 9}, {7, 4, 15}, {16, 16, 33}, {17, 16, 35},
  };
  // The position is 2 * Index + Index / Group, two digits per earlier byte and one space per
  // finished group: byte 5 in groups of 1 is at 10 + 5 = 15, byte 17 in groups of 16 at 34 + 1 =
  // 35.
  for (const Case& c : cases) EXPECT_EQ(TXmHexTextFormats::ByteIndexToHexTextPos(c.Index, c.Group), c.Pos);
  // A group size of 0 has no layout; it must not divide by zero.
  EXPECT_THROW(TXmHexTextFormats::ByteIndexToHexTextPos(3, 0), ERangeError);

  // Every byte's digits stand where the position routine says.
  Bytes data(40);
  // 40 different values, so digits found at another byte's position don't match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x10 + i);
  for (int g = 1; g <= 16; ++g) {
    TXmHexTextFormats f;
    f.SetByteGroupSize(g);
    // The text starts at offset 0 because the position routine takes no phase and counts from the
    // start of a group.
    String text = f.BytesToGroupedHexText(data.data(), 0, 40, 0);
    for (int i = 0; i < 40; ++i) {
      size_t pos = static_cast<size_t>(TXmHexTextFormats::ByteIndexToHexTextPos(i, g));
      // One byte formatted alone at offset 0 gives its two digits without a space, which serves as
      // the expected text.
      EXPECT_EQ(text.substr(pos, 2), f.BytesToGroupedHexText(&data[static_cast<size_t>(i)], 0, 1, 0))
          << "g " << g << " byte " << i;
    }
  }
}

}  // namespace
