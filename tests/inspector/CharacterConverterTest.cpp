/*
 * Feeds byte sequences and texts to the UTF-8 decoding functions and to three character
 * converters, and compares the results, errors and byte counts with tables of expected values. The
 * free functions come first, because the code point converter's texts, error reasons and steps
 * follow the same rules: a valid sequence is taken whole, a broken one costs a single byte. The
 * converter tests then go both ways, from bytes to text and from text to bytes, mostly through
 * shared helpers. Output variables often start with a value no case expects, so that one left
 * unwritten shows up as a failure.
 */
#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "data/XmEncodings.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/XmUnicodeMisc.h"

namespace {

// Pins how far the index moves: by the whole sequence when it is valid, by one byte after an error
// so that decoding can resume at the next byte, and not at all when no byte lies at the index. The
// last rule covers a negative start too: -1 stays -1.
TEST(Utf8Decoding, ResultsCodePointsAndNextIndex) {
  struct Case {
    const char* bytes;
    int32_t start;
    TUtf8DecodingError result;
    uint32_t codePoint;  // checked for the valid, overlong and surrogate results
    int32_t indexAfter;
  };
  // The overlong and out-of-range rows still expect the value their bits spell. C1 BF gives (1 <<
  // 6) | 3F = 7F, which fits in one byte and is therefore overlong; F4 90 80 80 gives 100000 +
  // 10000 = 110000, one above the highest code point.
  const Case cases[] = {
      {"41", 0, udeValid, 0x41, 1},
      {"00", 0, udeValid, 0, 1},
      {"C3 A9", 0, udeValid, 0xE9, 2},
      {"DF BF", 0, udeValid, 0x7FF, 2},
      {"E2 82 AC", 0, udeValid, 0x20AC, 3},
      {"EF BF BF", 0, udeValid, 0xFFFF, 3},
      {"F0 9F 98 80", 0, udeValid, 0x1F600, 4},
      {"F4 8F BF BF", 0, udeValid, 0x10FFFF, 4},
      {"41 C3 A9", 1, udeValid, 0xE9, 3},
      {"", 0, udeEmptySequence, 0, 0},
      {"41", 1, udeEmptySequence, 0, 1},
      {"41", -1, udeEmptySequence, 0, -1},
      {"FF", 0, udeInvalidCodeUnit, 0, 1},
      {"F8 80 80 80", 0, udeInvalidCodeUnit, 0, 1},
      {"80", 0, udeUnexpectedContinuation, 0, 1},
      {"BF 41", 0, udeUnexpectedContinuation, 0, 1},
      {"E2 41 AC", 0, udeContinuation1Invalid, 0, 1},
      {"C3 C3", 0, udeContinuation1Invalid, 0, 1},
      {"E2 82 41", 0, udeContinuation2Invalid, 0, 1},
      {"F0 9F 98 41", 0, udeContinuation3Invalid, 0, 1},
      {"E2 82", 0, udeTruncated, 0, 1},
      {"C2", 0, udeTruncated, 0, 1},
      {"F0 9F 98", 0, udeTruncated, 0, 1},
      {"C0 80", 0, udeOverlong, 0, 1},
      {"C1 BF", 0, udeOverlong, 0x7F, 1},
      {"E0 9F BF", 0, udeOverlong, 0x7FF, 1},
      {"F0 8F BF BF", 0, udeOverlong, 0xFFFF, 1},
      {"ED A0 80", 0, udeSurrogateHalf, 0xD800, 1},
      {"ED BF BF", 0, udeSurrogateHalf, 0xDFFF, 1},
      {"F4 90 80 80", 0, udeAboveMaxCodePoint, 0x110000, 1},
      {"F7 BF BF BF", 0, udeAboveMaxCodePoint, 0x1FFFFF, 1},
  };
  for (const Case& t : cases) {
    int32_t index = t.start;
    // No row expects this value, so a decoder that reports a code point without storing it fails
    // the comparison below.
    uint32_t cp = 0xDEADBEEF;
    TUtf8DecodingError r = DecodeUtf8CodePoint(Hex(t.bytes), index, cp);
    EXPECT_EQ(r, t.result) << t.bytes;
    EXPECT_EQ(index, t.indexAfter) << t.bytes;
    // For the other errors no complete value was assembled, so the 0 in their rows is only a
    // filler and is not compared.
    if (r == udeValid || r == udeOverlong || r == udeSurrogateHalf || r == udeAboveMaxCodePoint) {
      EXPECT_EQ(cp, t.codePoint) << t.bytes;
    }
  }
}

// The second argument matters just for the overlong and surrogate texts, which print it in
// upper-case hex padded to four digits: 0x7ff becomes U+07FF. The text for values above the
// maximum names the limit instead of the value.
TEST(Utf8Decoding, ErrorTexts) {
  EXPECT_EQ(Utf8DecodingErrorToStr(udeValid, 0), L"");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeEmptySequence, 0), L"Empty byte sequence");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeInvalidCodeUnit, 0), L"Invalid code unit");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeUnexpectedContinuation, 0), L"Unexpected continuation byte");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeContinuation1Invalid, 0), L"1st continuation byte invalid");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeContinuation2Invalid, 0), L"2nd continuation byte invalid");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeContinuation3Invalid, 0), L"3rd continuation byte invalid");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeTruncated, 0), L"Truncated continuation bytes");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeOverlong, 0), L"Overlong encoding (U+0000)");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeOverlong, 0x7ff), L"Overlong encoding (U+07FF)");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeSurrogateHalf, 0xdc01), L"UTF-16 surrogate half (U+DC01)");
  EXPECT_EQ(Utf8DecodingErrorToStr(udeAboveMaxCodePoint, 0x110000), L"Code point > U+10FFFF");
}

// Stepping back has to find a lead byte from behind or from inside a sequence, and accepts it only
// if the whole sequence decodes. Otherwise it moves one byte, so that broken data can still be
// walked through.
TEST(Utf8Decoding, SteppingBackAndForth) {
  struct Case {
    const char* bytes;
    int32_t index;
    bool expected;
    int32_t indexAfter;
  };
  // In the row 41 E2 82 41 with index 3, the search meets 82 and then the lead E2, but E2 needs
  // two continuation bytes and the second is 41. The step therefore ends at 2, not at 1.
  const Case back[] = {
      {"F0 9F 98 80", 4, true, 0},        // behind a 4-byte sequence: to its lead
      {"41 F0 9F 98 80 42", 5, true, 1},
      {"41 E2 82 AC", 4, true, 1},
      {"41 C3 A9", 3, true, 1},
      {"41 C3 A9", 1, true, 0},
      {"41 E2 82 41", 3, true, 2},        // broken sequence: one byte back
      {"80 80 80 80", 4, true, 3},
      {"F0 9F 98 80", 2, true, 0},        // from inside a sequence: to its lead
      {"F0 9F 98 41", 2, true, 1},        // the sequence is broken: one byte back
      {"41", 0, false, 0},                // nothing before the window
      {"", 0, false, 0},
  };
  for (const Case& t : back) {
    int32_t index = t.index;
    EXPECT_EQ(FindPreviousUtf8CodePoint(Hex(t.bytes), index), t.expected) << t.bytes << " @" << t.index;
    EXPECT_EQ(index, t.indexAfter) << t.bytes << " @" << t.index;
  }
  // At the end of the data the step is refused and the index stays where it was.
  const Case forth[] = {
      {"F0 9F 98 80 41", 0, true, 4},
      {"E2 41", 0, true, 1},   // an error steps one byte
      {"41", 1, false, 1},
  };
  for (const Case& t : forth) {
    int32_t index = t.index;
    EXPECT_EQ(FindNextUtf8CodePoint(Hex(t.bytes), index), t.expected) << t.bytes;
    EXPECT_EQ(index, t.indexAfter) << t.bytes;
  }
  // The result is a distance to add to the index, so it is zero or negative: from index 3 of a
  // four-byte sequence, 3 + -3 reaches the lead. A continuation byte without a lead, or an index
  // before the data, gives 0.
  EXPECT_EQ(Utf8CodePointStartOffset(Hex("F0 9F 98 80"), 3), -3);
  EXPECT_EQ(Utf8CodePointStartOffset(Hex("F0 9F 98 80"), 2), -2);
  EXPECT_EQ(Utf8CodePointStartOffset(Hex("F0 9F 98 80"), 1), -1);
  EXPECT_EQ(Utf8CodePointStartOffset(Hex("F0 9F 98 80"), 0), 0);
  EXPECT_EQ(Utf8CodePointStartOffset(Hex("80"), 0), 0);
  EXPECT_EQ(Utf8CodePointStartOffset(Hex("80"), -1), 0);
}

// The count is the number of bytes the character used, not the number passed in: C3 A9 41 41 shows
// one character and reports 2.
TEST(Utf8CodePointConverter, BytesToText) {
  TUTF8CodePointConverter c;
  struct Case {
    const char* bytes;
    String expected;
    int32_t count;
  };
  // Strings hold UTF-16 units, so U+1F600 is expected as a surrogate pair. The zero character is
  // built by count because a null-terminated literal would end at it.
  const Case cases[] = {
      {"C3 A9 41 41", L"\u00E9 (U+00E9)", 2},
      {"41", L"A (U+0041)", 1},
      {"E2 82 AC", L"\u20AC (U+20AC)", 3},
      {"F0 9F 98 80", L"\xD83D\xDE00 (U+1F600)", 4},
      {"00", String(1, L'\0') + L" (U+0000)", 1},
  };
  for (const Case& t : cases) {
    int32_t n = 0;
    EXPECT_EQ(Show(c, Hex(t.bytes), boLittleEndian, idHexUpperCase, &n), t.expected) << t.bytes;
    EXPECT_EQ(n, t.count) << t.bytes;
  }
  struct Bad {
    const char* bytes;
    const wchar_t* reason;
  };
  // One row for each reason the decoder can give for these bytes; the reason travels in its own
  // field of the exception, apart from the message.
  const Bad bad[] = {
      {"C0 80", L"Overlong encoding (U+0000)"},
      {"ED A0 80", L"UTF-16 surrogate half (U+D800)"},
      {"F4 90 80 80", L"Code point > U+10FFFF"},
      {"E2 82", L"Truncated continuation bytes"},
      {"E2 41 AC", L"1st continuation byte invalid"},
      {"80", L"Unexpected continuation byte"},
      {"FF", L"Invalid code unit"},
  };
  for (const Bad& t : bad) {
    String s;
    int32_t n = 0;
    try {
      c.BytesToStr(s, Hex(t.bytes), idDecimal, n);
      // Without this, bytes that convert by mistake would skip the handler and most of the checks.
      ADD_FAILURE() << t.bytes << " converted";
    } catch (const EDTCInvalidConversion& e) {
      EXPECT_EQ(e.InvalidityReason, t.reason) << t.bytes;
      // The message quotes all the bytes passed, although only the first counts as the offending
      // one.
      EXPECT_EQ(Narrow(e.Message),
                "The bytes \"" + ToHex(Hex(t.bytes)) + "\" cannot be converted into a valid value of type "
                "\"UTF-8 code point\"");
    }
    EXPECT_EQ(n, 1) << t.bytes;  // the row still outlines the offending byte
  }
  // Empty input has no byte to outline, so the count must become 0, not 1. Starting at 5 shows
  // that it is written before the exception leaves.
  String s;
  int32_t n = 5;
  EXPECT_THROW(c.BytesToStr(s, TBytes(), idDecimal, n), EDTCInvalidConversion);
  EXPECT_EQ(n, 0);
}

TEST(Utf8CodePointConverter, TextToBytes) {
  TUTF8CodePointConverter c;
  EXPECT_EQ(ToHex(Store(c, L"\u00E9")), "C3 A9");
  EXPECT_EQ(ToHex(Store(c, L"A")), "41");
  EXPECT_EQ(ToHex(Store(c, L"\u20AC")), "E2 82 AC");
  EXPECT_EQ(ToHex(Store(c, L"\uFFFF")), "EF BF BF");
  // An empty text stands for the zero character and so stores one zero byte instead of failing.
  EXPECT_EQ(ToHex(Store(c, L"")), "00");
  // Every text that is no single character gives the one invalid-text
  // error; a lone surrogate half fails with the encoding's own error, whose
  // message says why (the caller shows it as it shows any other).
  for (const String& text : {String(L"ab"), String(L"\xD83D\xDE00")}) {  // a supplementary character is two units
    try {
      Store(c, text);
      ADD_FAILURE() << "converted";
    } catch (const EDTCInvalidConversion& e) {
      EXPECT_EQ(e.Message, L"\"" + text + L"\" is not a valid \"UTF-8 code point\"-value");
    }
  }
  struct Lone {
    wchar_t unit;
    const char* message;
  };
  const Lone lone[] = {
      {wchar_t(0xD83D),
       "High surrogate char without a following low surrogate char at index: 0. Check that the string is encoded "
       "properly"},
      {wchar_t(0xDE00),
       "Low surrogate char without a preceding high surrogate char at index: 0. Check that the string is encoded "
       "properly"},
  };
  for (const Lone& t : lone) {
    try {
      // Built from a single unit, so the half has no partner on either side and the reported index
      // is 0.
      Store(c, String(1, t.unit));
      ADD_FAILURE() << t.message << ": converted";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(Narrow(e.Message), t.message);
    } catch (const Exception& e) {
      // Handlers are tried in order, so the encoding error is matched first and any other error
      // lands here, where it is reported with its text and the loop goes on.
      ADD_FAILURE() << t.message << ": another error: " << Narrow(e.Message);
    }
  }
}

// The position is an index into the data window, while caret, size and result are document
// offsets. A step found in the window is carried over to the caret: C3 A9 at position 1 with caret
// 101 gives 101 + 2 = 103.
TEST(Utf8CodePointConverter, Navigation) {
  TUTF8CodePointConverter c;
  struct Case {
    bool previous;
    const char* data;
    int32_t position;
    int64_t caret, size;
    int64_t expectedOffset;
    bool expected;
  };
  // An offset equal to the size is refused but still returned: from 198 in a document of 200
  // bytes, C3 A9 leads to 200, where no character can start.
  const Case cases[] = {
      {false, "41 C3 A9 42", 1, 101, 200, 103, true},
      {false, "41 E2 41", 1, 101, 200, 102, true},   // invalid: one byte on
      {false, "C3 A9", 0, 198, 200, 200, false},     // would land on the end
      {false, "41", 1, 101, 101, 101, false},        // caret at the window's end
      {true, "F0 9F 98 80 42", 4, 50, 100, 46, true},
      {true, "41 E2 82 41", 3, 50, 100, 49, true},
      {true, "41", 0, 0, 100, 0, false},
  };
  for (const Case& t : cases) {
    int64_t out = -9;
    bool r = t.previous ? c.GetPreviousItemOffset(Hex(t.data), t.position, t.caret, t.size, out)
                        : c.GetNextItemOffset(Hex(t.data), t.position, t.caret, t.size, out);
    EXPECT_EQ(out, t.expectedOffset) << t.data << " @" << t.position;
    EXPECT_EQ(r, t.expected) << t.data << " @" << t.position;
  }
  int64_t out;
  // Going to the first or last item is refused even with a valid character under the caret; the
  // offset is not looked at.
  EXPECT_FALSE(c.GetFirstItemOffset(Hex("41"), 0, 5, 10, out));
  EXPECT_FALSE(c.GetLastItemOffset(Hex("41"), 0, 5, 10, out));
}

// The converter holds a pointer to the encoding, not a set of its own, so assigning another one
// changes the next conversion: A is 41 in one set and C1 in the other. The encodings are declared
// before the converter and outlive it.
TEST(AnsiCharConverter, ThroughTheDocumentsCharacterSet) {
  TLatin1Encoding latin1;
  TTableEncoding ebcdic({{0xC1, L"A"}, {0x81, L"a"}, {0x40, L" "}, {0x00, String(1, L'\0')}});
  TAnsiCharConverter c;
  c.Encoding = &latin1;
  int32_t n = 0;
  EXPECT_EQ(Show(c, Hex("E9"), boLittleEndian, idDecimal, &n), L"\u00E9");
  EXPECT_EQ(n, 1);
  // Byte 00 shows as empty text, and empty text stores 00 again, so the zero character survives a
  // round trip.
  EXPECT_EQ(Show(c, Hex("00")), L"");
  EXPECT_EQ(ToHex(Store(c, L"\u00E9")), "E9");
  EXPECT_EQ(ToHex(Store(c, L"")), "00");
  // A character the set lacks is refused; no substitute byte is stored for it.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, L"\u20AC"); }),
            "\"\u20AC\" is not a valid \"AnsiChar / char8_t\"-value");
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, L"ab"); }),
            "\"ab\" is not a valid \"AnsiChar / char8_t\"-value");

  c.Encoding = &ebcdic;
  EXPECT_EQ(Show(c, Hex("C1")), L"A");
  EXPECT_EQ(ToHex(Store(c, L"A")), "C1");
  // A byte the set does not define.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Show(c, Hex("FF")); }),
            "The bytes \"FF\" cannot be converted into a valid value of type \"AnsiChar / char8_t\"");
  EXPECT_THROW(Store(c, L"Z"), EDTCInvalidConversion);

  // Without a document there is no character set.
  c.Encoding = nullptr;
  EXPECT_THROW(Show(c, Hex("41")), EDTCInvalidConversion);
  EXPECT_THROW(Store(c, L"A"), EDTCInvalidConversion);
  // The encoding is put back first, so that the refusal below comes from the empty bytes and not
  // from the missing set.
  c.Encoding = &latin1;
  EXPECT_THROW(Show(c, TBytes()), EDTCInvalidConversion);
}

TEST(AnsiCharConverter, DecodingToTwoUnitsIsNoCharacter) {
  // One byte maps to a surrogate pair here. The converter's value is a single unit, so a decoded
  // text of two units must fail instead of being shown or cut.
  TTableEncoding pairs({{0x80, L"\xD83D\xDE00"}});
  TAnsiCharConverter c;
  c.Encoding = &pairs;
  EXPECT_THROW(Show(c, Hex("80")), EDTCInvalidConversion);
}

// Calls that name no byte order use little endian: AC 20 is read as U+20AC and written back the
// same way, while big endian gives 20 AC.
TEST(WideCharConverter, BothOrders) {
  TWideCharConverter c;
  int32_t n = 0;
  EXPECT_EQ(Show(c, Hex("41 00"), boLittleEndian, idDecimal, &n), L"A");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Show(c, Hex("00 41"), boBigEndian), L"A");
  EXPECT_EQ(Show(c, Hex("AC 20")), L"\u20AC");
  EXPECT_EQ(Show(c, Hex("00 00")), L"");
  EXPECT_EQ(Show(c, Hex("3D D8")), String(1, wchar_t(0xD83D)));  // a lone surrogate half is shown
  // One byte is half a unit; it is refused, not padded with a zero.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Show(c, Hex("41")); }),
            "The bytes \"41\" cannot be converted into a valid value of type \"WideChar / char16_t\"");
  // The empty text stores a whole zero unit, two bytes, the counterpart of 00 00 showing as empty
  // text.
  EXPECT_EQ(ToHex(Store(c, L"")), "00 00");
  EXPECT_EQ(ToHex(Store(c, L"\u20AC")), "AC 20");
  EXPECT_EQ(ToHex(Store(c, L"\u20AC", boBigEndian)), "20 AC");
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, L"AB"); }),
            "\"AB\" is not a valid \"WideChar / char16_t\"-value");
}

}  // namespace
