/*
 * Checks the arithmetic and text rules behind the go-to, select-block, insert-bytes and
 * bytes-per-row dialogs by calling plain functions, without a form. Tables of cases probe both
 * ends of a 256-byte file and the limit of Int64. An outcome comes back as a kind with an offset,
 * a clamped number, an exception text or a success flag.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/EditCommandsStrings.h"
#include "app/EditDialogRules.h"

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
}

// An end-relative offset counts back from the last byte: 256 - 1 - 0x10 = 0xEF. An offset equal to
// the size is still inside, but 10 + 247 = 257 is not. Requested is unsigned so that kMax + 100
// fits.
TEST(GotoOffsetRules, TargetsByRelationIncludingOverflow) {
  struct Case {
    int64_t Value;
    TGotoRelation Relation;
    int64_t SelStart, Size;
    TGotoTargetKind Kind;
    int64_t Offset;
    uint64_t Requested;
  };
  const Case cases[] = {
      {0x10, grEnd, 0, 256, gtInside, 0xEF, 0},
      {256, grBegin, 0, 256, gtInside, 256, 0},  // behind the last byte
      {257, grBegin, 0, 256, gtPastEnd, 0, 257},
      {5, grCurrent, 10, 256, gtInside, 15, 0},
      {247, grCurrent, 10, 256, gtPastEnd, 0, 257},
      {300, grEnd, 0, 256, gtBeforeStart, 0, 0},
      {256, grEnd, 0, 256, gtBeforeStart, 0, 0},
      {255, grEnd, 0, 256, gtInside, 0, 0},
      {0, grEnd, 0, 0, gtBeforeStart, 0, 0},
      // Sums past Int64 are refused with their true value, never wrapped.
      {kMax, grCurrent, 100, 256, gtPastEnd, 0, 0x8000000000000063ULL},
      {kMax, grCurrent, kMax, kMax, gtPastEnd, 0, 0xFFFFFFFFFFFFFFFEULL},
      {kMax, grEnd, 0, 0, gtBeforeStart, 0, 0},
      {kMax, grEnd, 0, kMax, gtBeforeStart, 0, 0},
      {0, grEnd, 0, kMax, gtInside, kMax - 1, 0},
      {kMax, grBegin, 0, kMax, gtInside, kMax, 0},
  };
  for (const Case& c : cases) {
    TGotoTarget t = GotoOffsetTarget(c.Value, c.Relation, c.SelStart, c.Size);
    EXPECT_EQ(t.Kind, c.Kind) << c.Value << " " << int(c.Relation);
    // Rows carry a filler 0 in the field their kind does not use, so Offset and Requested are each
    // compared for one kind only.
    if (c.Kind == gtInside) {
      EXPECT_EQ(t.Offset, c.Offset) << c.Value;
    }
    if (c.Kind == gtPastEnd) {
      EXPECT_EQ(t.Requested, c.Requested) << c.Value;
    }
  }
}

TEST(GotoOffsetRules, TargetsBeyondInt64AreNamedInTheEditsBase) {
  EXPECT_EQ(FormatUnsignedTarget(0x8000000000000063ULL, obHex, false), L"8000000000000063");
  EXPECT_EQ(FormatUnsignedTarget(0xFFFFFFFFFFFFFFFEULL, obHex, true), L"fffffffffffffffe");
  EXPECT_EQ(FormatUnsignedTarget(0x8000000000000063ULL, obDec, false), L"9223372036854775907");
  EXPECT_EQ(FormatUnsignedTarget(0xFFFFFFFFFFFFFFFFULL, obOct, false), L"1777777777777777777777");
  EXPECT_EQ(FormatUnsignedTarget(0, obHex, false), L"0");
  EXPECT_EQ(FormatUnsignedTarget(257, obHex, false), L"101");
}

// A selection length of 0 stands for the one byte at the caret. The end is inclusive: 8 + 4 - 1 =
// 11.
TEST(SelectBlockRules, TheProposalIsTheSelectionOrTheByteAtTheCaret) {
  EXPECT_EQ(ProposeBlock(5, 0), (TBlockValues{5, 5, 1}));
  EXPECT_EQ(ProposeBlock(8, 4), (TBlockValues{8, 11, 4}));
  EXPECT_EQ(ProposeBlock(0, kMax), (TBlockValues{0, kMax - 1, kMax}));
}

TEST(SelectBlockRules, DerivedEndAndLengthAreClampedToTheirEdits) {
  struct Case {
    int64_t Start, Value, Expected;
  };
  // Length is End - Start + 1, held between 1 and kMax: 0x0F - 0x10 + 1 = 0 becomes 1, and 0..kMax
  // would need kMax + 1.
  const Case lengths[] = {  // Start, End -> Length
      {8, 11, 4}, {5, 5, 1}, {0x10, 0x0F, 1}, {0, kMax, kMax}, {1, kMax, kMax}, {kMax, 0, 1}};
  for (const Case& c : lengths) EXPECT_EQ(BlockLengthFromEnd(c.Start, c.Value), c.Expected) << c.Start << " " << c.Value;
  // End is Start + Length - 1, held between 0 and kMax: length 0 at offset 0 would give -1.
  const Case ends[] = {  // Start, Length -> End
      {8, 4, 11}, {0, 1, 0}, {0, 0, 0}, {kMax, 1, kMax}, {kMax, 2, kMax}, {10, kMax, kMax}, {kMax, kMax, kMax}};
  for (const Case& c : ends) EXPECT_EQ(BlockEndFromLength(c.Start, c.Value), c.Expected) << c.Start << " " << c.Value;
}

TEST(SelectBlockRules, OkSelectsOrRefuses) {
  struct Case {
    int64_t Start, End, Size;
    TBlockCheck Check;
    int64_t SelLength;
  };
  // A start past the end is reported ahead of an empty block, as 257..2 shows. An end past the
  // last byte is cut: 250..300 selects 256 - 250 = 6 bytes.
  const Case cases[] = {
      {8, 11, 256, bcSelect, 4},
      // Start 8 with a typed length of 4: End := 8 + 4 - 1 before the check.
      {8, BlockEndFromLength(8, 4), 256, bcSelect, 4},
      {0x10, 0x0F, 256, bcEmpty, 0},
      {257, 300, 256, bcStartPastEnd, 0},
      {257, 2, 256, bcStartPastEnd, 0},
      {256, 256, 256, bcSelect, 0},
      {250, 300, 256, bcSelect, 6},
      {0, kMax, 256, bcSelect, 256},
      {0, kMax, kMax, bcSelect, kMax},
      {kMax, kMax, kMax, bcSelect, 0},
  };
  for (const Case& c : cases) {
    int64_t length = -1;
    EXPECT_EQ(CheckBlock(c.Start, c.End, c.Size, length), c.Check) << c.Start << ".." << c.End;
    if (c.Check == bcSelect) {
      EXPECT_EQ(length, c.SelLength) << c.Start << ".." << c.End;
    }
  }
}

TEST(InsertBytesRules, CountsBelowOneOrPastTheLargestSizeAreRefused) {
  struct Case {
    int64_t Count, Size;
    String Message;  // empty: accepted
  };
  const String small = LoadStr(SInsertCountTooSmall);
  // Count + Size may reach kMax but not pass it, so with 10 bytes present the largest count is
  // kMax - 10, named in the message as 7FFFFFFFFFFFFFF5.
  const Case cases[] = {
      {1, 0, L""},
      {0, 10, small},
      {-5, 10, small},
      {kMax - 10, 10, L""},
      {kMax - 9, 10, Format(LoadStr(SInsertCountTooLarge), {String(L"7FFFFFFFFFFFFFF5")})},
      {kMax, 1, Format(LoadStr(SInsertCountTooLarge), {String(L"7FFFFFFFFFFFFFFE")})},
      {kMax, 0, L""},
  };
  for (const Case& c : cases) {
    String message;
    try {
      CheckInsertByteCount(c.Count, c.Size, obHex, false);
    } catch (const ERangeError& e) {
      message = e.Message;
    }
    EXPECT_EQ(message, c.Message) << c.Count;
  }
  try {
    CheckInsertByteCount(kMax, 1, obDec, false);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message, Format(LoadStr(SInsertCountTooLarge), {String(L"9223372036854775806")}));
  }
}

TEST(BytesPerRowRules, TheBoxTakesIntegersFrom1To4096) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"0", -1}, {L"4097", -1}, {L"4096", 4096}, {L"1", 1}, {L" 16 ", 16}, {L"abc", -1}, {L"", -1},
      {L"-1", -1}, {L"99999999999", -1}};
  for (auto [text, expected] : cases) {
    int value = -1;
    const bool ok = ParseBytesPerRowText(text, value);
    // A positive expected value doubles as the success flag; after a refusal value must read -1.
    EXPECT_EQ(ok, expected > 0) << text;
    EXPECT_EQ(value, expected) << text;
  }
}
