/*
 * Checks Format with one table of expected texts and a second one of formats that must raise
 * EConvertError. Both tables share a row type and go through RunFormat, which passes the arguments
 * as a pointer and a count. The remaining tests cover exception messages and the conversion
 * between wide strings and UTF-8, including malformed input in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>

#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

namespace {

// Rows of the error table leave expected null, since only the throw is checked there.
struct FormatCase {
  const wchar_t* fmt;
  std::vector<TVarRec> args;
  const wchar_t* expected;
};

// A String object, so that %s is tried with this kind of argument beside a literal.
const String kB = L"b";

String RunFormat(const FormatCase& c) { return Format(c.fmt, c.args.data(), c.args.size()); }

TEST(Format, Cases) {
  // Precision means something different per type. For %d it is a minimum of digits without the
  // sign, so -7 with .4 gives -0007; for %s it cuts the text; for %e it counts all significant
  // digits, so .3 gives -1.23E+005. The tie 2.5 rounds to the even 2 under %.0f. %g changes to an
  // exponent between 0.0001 and 0.00001.
  const std::vector<FormatCase> cases = {
      {L"plain", {}, L"plain"},
      {L"100%%", {}, L"100%"},
      {L"%s and %s", {L"a", kB}, L"a and b"},
      {L"%d", {-42}, L"-42"},
      {L"%5d|", {42}, L"   42|"},
      {L"%-5d|", {42}, L"42   |"},
      {L"%.4d", {-7}, L"-0007"},
      {L"%u", {-1}, L"4294967295"},
      {L"%d", {int64_t(-9223372036854775807LL - 1)}, L"-9223372036854775808"},
      {L"%d", {uint64_t(18446744073709551615ULL)}, L"18446744073709551615"},
      {L"%x", {255}, L"FF"},
      {L"%.4x", {10}, L"000A"},
      {L"%x", {-1}, L"FFFFFFFF"},
      {L"%x", {int64_t(-1)}, L"FFFFFFFFFFFFFFFF"},
      {L"%X", {int64_t(0x123456789A)}, L"123456789A"},
      // Index specifiers: sequential placeholders go on after the indexed one.
      {L"%1:s %0:s %s", {L"a", L"b", L"c"}, L"b a b"},
      {L"%0:s-%0:s-%s-%s", {L"x", L"y", L"z"}, L"x-x-y-z"},
      {L"%1:d %d", {1, 2, 3}, L"2 3"},
      // "*" takes width and precision from the arguments.
      {L"%*d|", {6, 42}, L"    42|"},
      {L"%-*d|", {4, 7}, L"7   |"},
      {L"%.*s", {2, L"abcdef"}, L"ab"},
      {L"%8.3s|", {L"abcdef"}, L"     abc|"},
      {L"%s", {L'c'}, L"c"},
      {L"%f", {1.5}, L"1.50"},
      {L"%.3f", {-2.0}, L"-2.000"},
      {L"%.0f", {2.5}, L"2"},
      {L"%e", {1.5}, L"1.50000000000000E+000"},
      {L"%.3e", {-123456.0}, L"-1.23E+005"},
      {L"%e", {0.0}, L"0.00000000000000E+000"},
      {L"%g", {0.1}, L"0.1"},
      {L"%g", {1e20}, L"1E20"},
      {L"%g", {1.5e-7}, L"1.5E-7"},
      {L"%g", {123456789012345.0}, L"123456789012345"},
      {L"%g", {0.0001}, L"0.0001"},
      {L"%g", {0.00001}, L"1E-5"},
      {L"%n", {1234567.891}, L"1,234,567.89"},
      {L"%.0n", {-1000.0}, L"-1,000"},
      {L"%m", {-3.5}, L"($3.50)"},
      {L"%m", {1234.0}, L"$1,234.00"},
      {L"%g", {std::numeric_limits<double>::infinity()}, L"INF"},
      {L"%f", {-std::numeric_limits<double>::infinity()}, L"-INF"},
      {L"%e", {std::nan("")}, L"NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunFormat(c), c.expected) << "format: " << StringToUtf8(c.fmt);
}

TEST(Format, Pointer) {
  // Null still prints at full width: 8 zeros with 32-bit pointers, 16 with 64-bit ones.
  EXPECT_EQ(Format(L"%p", {static_cast<const void*>(nullptr)}), String(sizeof(void*) * 2, L'0'));
  const void* p = reinterpret_cast<const void*>(uintptr_t(0xABCDEF));
  EXPECT_EQ(Format(L"%p", {p}), IntToHex(uintptr_t(0xABCDEF)));
}

TEST(Format, ErrorsRaiseConvertError) {
  // Arguments aren't converted to fit: the integer 1 fails under %f just as 1.5 does under %x. In
  // the last row %2:d takes index 2, the last of three, so the plain %d after it asks for index 3.
  const std::vector<FormatCase> bad = {
      {L"%d", {}, nullptr},                // missing argument
      {L"%s %s", {L"a"}, nullptr},         // second one missing
      {L"%3:s", {L"a", L"b"}, nullptr},    // index past the arguments
      {L"%d", {L"text"}, nullptr},         // type mismatch
      {L"%s", {1}, nullptr},
      {L"%f", {1}, nullptr},
      {L"%x", {1.5}, nullptr},
      {L"%*d", {L"w", 1}, nullptr},        // width not an integer
      {L"%", {1}, nullptr},                // format ends inside a placeholder
      {L"%5", {1}, nullptr},
      {L"%.", {1}, nullptr},
      {L"%q", {1}, nullptr},               // unknown type
      {L"%2:d %d", {1, 2, 3}, nullptr},    // the one after the last index is missing
  };
  for (const auto& c : bad) EXPECT_THROW(RunFormat(c), EConvertError) << "format: " << StringToUtf8(c.fmt);
}

TEST(Format, ErrorMessageNamesTheFormat) {
  try {
    // The first %d takes the 1 and the second finds nothing. The message must quote the whole
    // format with its placeholders unexpanded.
    Format(L"%d%d", {1});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, L"Format '%d%d' invalid or incompatible with argument");
  }
}

TEST(Exception, MessageFormatsAndWhatIsUtf8) {
  // LoadStr(1004) supplies the pattern and 5 fills its placeholder.
  EListError e(LoadStr(1004), {5});
  EXPECT_EQ(e.Message, L"List index out of bounds (5)");
  Exception u(String(L"caf\u00e9"));
  EXPECT_STREQ(u.what(), "caf\xC3\xA9");
  EXPECT_EQ(ERangeError().Message, L"Range check error");
  EXPECT_THROW(Abort(), EAbort);
}

TEST(Utf8, RoundTripAndInvalidInput) {
  String s = L"a\u00e9\u20ac";
  // The pair stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. It must come out as one
  // four-byte sequence, not as two of three bytes.
  s += wchar_t(0xD83D);
  s += wchar_t(0xDE00);  // U+1F600 as a surrogate pair
  EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
  EXPECT_EQ(StringToUtf8(s), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Overlong, truncated and encoded-surrogate sequences become U+FFFD.
  EXPECT_EQ(Utf8ToString("\xC0\xAF"), String(1, wchar_t(0xFFFD)));
  // E2 announces three bytes but only two are there. The broken sequence gives one U+FFFD, not one
  // per byte, and the x before it survives.
  EXPECT_EQ(Utf8ToString("x\xE2\x82"), String(L"x") + wchar_t(0xFFFD));
  EXPECT_EQ(Utf8ToString("\xED\xA0\x80"), String(1, wchar_t(0xFFFD)));
  // Half a pair has no UTF-8 form, so the bytes of U+FFFD (EF BF BD) take its place.
  String lone(1, wchar_t(0xD800));
  EXPECT_EQ(StringToUtf8(lone), "\xEF\xBF\xBD");
}

// Each length's first and last code point, and what UTF-8 cannot carry.
TEST(Utf8, OneCodePointAtEachLengthsEdges) {
  struct {
    uint32_t cp;
    // A std::string because the first row's encoding is a single zero byte, which a C string would
    // read as empty.
    std::string utf8;
  } cases[] = {
      {0x00, std::string(1, '\0')}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // Starts non-empty, so that overwriting the string instead of appending to it would fail.
    std::string out = "x";
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.utf8) << std::hex << c.cp;
  }
}

}  // namespace
