// The format registry and its matching and enumeration rules, tree
// references, the drop effects and the drag image's alpha and strips.
#include <gtest/gtest.h>

#include <map>

#include "tree/LazyTreesClipboardFormats.h"
#include "tree/LazyTreesDragRules.h"

namespace {

// Stands in for the system's format registration. A new name gets 0xC100 plus the number of names
// known so far, so the first is 0xC100 and the second 0xC101. A known name keeps its number,
// because emplace leaves an existing entry alone and the map is static.
const TTreeFormatNumbers& Numbers() {
  static std::map<String, uint16_t> registered;
  return RegisterTreeFormats([](const String& name) {
    auto [it, added] = registered.emplace(name, static_cast<uint16_t>(0xC100 + registered.size()));
    return it->second;
  });
}

// Reduces a list to its format numbers in the same order, so the tests can compare priority as
// well as content.
std::vector<uint16_t> FormatsOf(const std::vector<TTreeFormatEtc>& formats) {
  std::vector<uint16_t> r;
  for (const auto& f : formats) r.push_back(f.Format);
  return r;
}

TEST(ClipboardFormats, TreesOfferTheirClassFormatsInPriorityOrder) {
  const auto& n = Numbers();
  EXPECT_EQ(FormatsOf(TClipboardFormatList::EnumerateFormats(ltcBaseTree)), (std::vector<uint16_t>{n.VirtualTree}));
  EXPECT_EQ(FormatsOf(TClipboardFormatList::EnumerateFormats(ltcStringTree)),
            (std::vector<uint16_t>{n.VirtualTree, n.HTML, n.RTFNoObjs, n.RTF, n.CSV, 13, 1}));
  // The allowed names filter the list but do not order it: csv stands first here, yet the tree's
  // own format is still offered before it. The lower-case spelling matches too.
  std::vector<String> allowed{L"csv", L"Virtual Tree Data", L"Plain text"};
  EXPECT_EQ(FormatsOf(TClipboardFormatList::EnumerateFormats(ltcStringTree, &allowed)),
            (std::vector<uint16_t>{n.VirtualTree, n.CSV, 1}));
  // An empty list passed by pointer allows nothing, while leaving the argument out filters
  // nothing.
  std::vector<String> none;
  EXPECT_TRUE(TClipboardFormatList::EnumerateFormats(ltcStringTree, &none).empty());
  // The reference format is registered but never offered.
  EXPECT_NE(n.Reference, 0);
  for (uint16_t f : FormatsOf(TClipboardFormatList::EnumerateFormats(ltcStringTree))) EXPECT_NE(f, n.Reference);
  EXPECT_EQ(StandardClipboardFormatName(15), L"File name(s)");
  // A number without a standard name gives an empty string.
  EXPECT_EQ(StandardClipboardFormatName(18), L"");
}

TEST(ClipboardFormats, ATreeAcceptsOnlyNamesItsClassRenders) {
  // Registration comes first, since the lists check the names they are given against the
  // registered formats. The numbers themselves are not needed here.
  Numbers();
  TClipboardFormats base(ltcBaseTree), strings(ltcStringTree);
  // -1 is the refusal. The same name is taken by the string tree two lines further on, so it is
  // the tree class that decides.
  EXPECT_EQ(base.Add(L"CSV"), -1);
  EXPECT_EQ(base.Add(L"Virtual Tree Data"), 0);
  EXPECT_EQ(strings.Add(L"CSV"), 0);
  // Adding a name again returns the index it already has, and the list does not grow: the next new
  // name gets 1.
  EXPECT_EQ(strings.Add(L"CSV"), 0);
  EXPECT_EQ(strings.Add(L"No such format"), -1);
  EXPECT_EQ(strings.Add(L"Virtual Tree Reference"), -1);
  EXPECT_EQ(strings.Add(L"HTML Format"), 1);
  EXPECT_EQ(strings.Names(), (std::vector<String>{L"CSV", L"HTML Format"}));
}

// Names are kept once whatever their case; Insert takes what Add takes,
// in its sorted place.
TEST(ClipboardFormats, NamesAreKeptOnceInAnyCaseAndInsertIsCheckedLikeAdd) {
  Numbers();
  TClipboardFormats base(ltcBaseTree), strings(ltcStringTree);
  EXPECT_EQ(strings.Add(L"HTML Format"), 0);
  // Another spelling of a held name returns the index of the existing entry.
  EXPECT_EQ(strings.Add(L"html format"), 0);
  EXPECT_EQ(strings.Count(), 1);
  strings.Insert(0, L"No such format");
  base.Insert(0, L"CSV");
  EXPECT_EQ(base.Count(), 0);
  // The index 5 is beyond the end and the next one is 0, yet neither decides the place: the names
  // end up sorted without regard to case, csv before HTML Format before Virtual Tree Data.
  strings.Insert(5, L"csv");
  strings.Insert(0, L"Virtual Tree Data");
  EXPECT_EQ(strings.Names(), (std::vector<String>{L"csv", L"HTML Format", L"Virtual Tree Data"}));
}

// Clipboard memory is read where it lies and never written.
TEST(OLEMemoryStream, ReadsForeignMemoryInPlaceAndRefusesWrites) {
  uint8_t block[5] = {1, 2, 3, 4, 5};
  // The stream covers the three bytes 2, 3, 4 in the middle of the block, so a read past either
  // end would show up as 1 or 5.
  TOLEMemoryStream stream(block + 1, 3);
  EXPECT_EQ(stream.GetSize(), 3);
  block[2] = 9;  // no copy was taken
  uint8_t got[8] = {};
  // Asking for more than is left delivers what there is and returns that number, here 3 of 8.
  EXPECT_EQ(stream.Read(got, 8), 3);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[1], 9);
  EXPECT_EQ(got[2], 4);
  EXPECT_EQ(stream.Read(got, 1), 0);  // at the end
  // Size 3 minus 1 gives position 2, so one byte is left to read.
  EXPECT_EQ(stream.Seek(-1, soEnd), 2);
  EXPECT_EQ(stream.Read(got, 8), 1);
  EXPECT_EQ(got[0], 4);
  // The position is 3 here; ten back would be -7 and is held at 0.
  EXPECT_EQ(stream.Seek(-10, soCurrent), 0);
  // Caught by hand because the message is compared as well. Without the failure in the try block,
  // a write that did not throw would pass unnoticed.
  try {
    stream.WriteBuffer("x", 1);
    ADD_FAILURE() << "a write went through";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, L"Can't write to a read-only resource stream");
  }
  EXPECT_THROW(stream.SetSize(10), EStreamError);
  EXPECT_EQ(block[1], 2);
  EXPECT_EQ(stream.GetSize(), 3);
}

TEST(ClipboardFormats, QueryAnswersTheLastMismatchOfTheFormat) {
  // The fields are format, aspect, index and medium, as the expected mismatches below show. Format
  // 5 is offered twice with different media, so one entry that does not fit must not end the
  // search.
  std::vector<TTreeFormatEtc> offered{{5, 1, -1, 1}, {5, 1, -1, 4}, {7, 1, -1, 1}};
  struct Case {
    TTreeFormatEtc asked;
    // A medium fits when it shares a bit with the offer: 4 | 1 matches, while 8 meets neither
    // entry of format 5.
    TFormatMatch expected;
  } cases[] = {
      {{5, 1, -1, 1}, TFormatMatch::fmOK},        {{5, 1, -1, 4 | 1}, TFormatMatch::fmOK},
      {{5, 1, -1, 8}, TFormatMatch::fmBadTymed},  {{7, 2, -1, 1}, TFormatMatch::fmBadAspect},
      {{7, 1, 0, 1}, TFormatMatch::fmBadIndex},   {{9, 1, -1, 1}, TFormatMatch::fmBadFormat},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchFormat(offered, c.asked), c.expected) << c.asked.Format;
  EXPECT_EQ(MatchFormat({}, {5, 1, -1, 1}), TFormatMatch::fmBadFormat);
}

TEST(ClipboardFormats, EnumeratorNextSkipAndReset) {
  TFormatEtcCursor cursor({{1}, {2}, {3}});
  std::vector<TTreeFormatEtc> out;
  EXPECT_TRUE(cursor.Next(2, out));
  EXPECT_EQ(FormatsOf(out), (std::vector<uint16_t>{1, 2}));
  // Asking for 5 with one left answers false but still hands over the one. A caller has to look at
  // the list, not just at the result.
  EXPECT_FALSE(cursor.Next(5, out));
  EXPECT_EQ(FormatsOf(out), (std::vector<uint16_t>{3}));
  EXPECT_FALSE(cursor.Next(1, out));
  // At the end the output list is emptied and does not keep the element of the call before.
  EXPECT_TRUE(out.empty());
  cursor.Reset();
  EXPECT_TRUE(cursor.Skip(3));  // exactly what remains
  cursor.Reset();
  EXPECT_TRUE(cursor.Skip(1));
  EXPECT_FALSE(cursor.Skip(3));  // one more than remains: stays
  EXPECT_EQ(cursor.Index(), 1u);
  // A clone is made from the formats and the current index, so it goes on at the second element
  // and not at the start.
  TFormatEtcCursor clone(cursor.Formats(), cursor.Index());
  EXPECT_TRUE(clone.Next(2, out));
  EXPECT_EQ(FormatsOf(out), (std::vector<uint16_t>{2, 3}));
}

TEST(TreeReference, OnlyALiveTreeOfThisProcessIsNamed) {
  int treeA = 0, dead = 0;
  // A reference is resolved by looking its address up among the registered trees. The address of
  // an int is enough here, since nothing reads through it.
  RegisterLiveTree(&treeA);
  uint8_t block[20] = {};
  WriteTreeReference(block, 1234, &treeA);
  EXPECT_EQ(block[4] | block[5] | block[6] | block[7], 0);
  EXPECT_EQ(TreeOfReference(block, 16, 1234), &treeA);
  EXPECT_EQ(TreeOfReference(block, 20, 1234), &treeA);
  EXPECT_EQ(TreeOfReference(block, 15, 1234), nullptr);  // short block
  EXPECT_EQ(TreeOfReference(block, 16, 99), nullptr);    // another process
  EXPECT_EQ(TreeOfReference(nullptr, 16, 1234), nullptr);
  // This variable exists but was never registered, so the right process id alone does not make the
  // reference valid.
  WriteTreeReference(block, 1234, &dead);  // forged: our process id, no tree there
  EXPECT_EQ(TreeOfReference(block, 16, 1234), nullptr);
  WriteTreeReference(block, 1234, reinterpret_cast<void*>(0x12345678));
  EXPECT_EQ(TreeOfReference(block, 16, 1234), nullptr);
  WriteTreeReference(block, 1234, &treeA);
  // Has to happen before treeA goes out of scope, or the registry would keep the address of a dead
  // variable. The block is unchanged, so the null that follows comes from the registry alone.
  UnregisterLiveTree(&treeA);
  EXPECT_EQ(TreeOfReference(block, 16, 1234), nullptr);  // the tree is gone
}

// A block starts with its data length in four bytes, low byte first, and the data follows. 0xE8,
// 0x03 claims 1000, but the block has ten bytes, so 6 are left and reported. Three bytes cannot
// even hold the length, and the call fails.
TEST(TreeReference, NodeDataLengthIsClampedToTheBlock) {
  struct Case {
    std::vector<uint8_t> block;
    bool ok;
    size_t length;
  } cases[] = {
      {{0xE8, 0x03, 0, 0, 1, 2, 3, 4, 5, 6}, true, 6},  // claims 1000
      {{2, 0, 0, 0, 1, 2, 3}, true, 2},
      {{0xFF, 0xFF, 0xFF, 0xFF}, true, 0},
      {{1, 0, 0}, false, 0},
  };
  for (const auto& c : cases) {
    const uint8_t* data = nullptr;
    // A start value no row expects, so a failing call has to set the length to 0 itself.
    size_t length = 99;
    EXPECT_EQ(NodeDataOfBlock(c.block.data(), c.block.size(), data, length), c.ok);
    EXPECT_EQ(length, c.length);
  }
}

TEST(DragRules, ProposedEffects) {
  const uint32_t all = DropEffectCopy | DropEffectMove | DropEffectLink;
  struct Case {
    // Without keys a drop moves within the same tree and copies between trees. Ctrl asks for a
    // copy, Shift for a move, both together or Alt for a link. When the choice is not allowed
    // another allowed effect is answered: a copy refused with move and link allowed gives both of
    // these.
    bool same, ctrl, shift, alt;
    uint32_t allowed, expected;
  } cases[] = {
      {true, false, false, false, all, DropEffectMove},
      {false, false, false, false, all, DropEffectCopy},
      {true, false, false, false, DropEffectCopy, DropEffectCopy},
      {false, false, false, false, DropEffectMove | DropEffectLink, DropEffectMove | DropEffectLink},
      {true, true, false, false, all, DropEffectCopy},
      {false, false, true, false, all, DropEffectMove},
      {false, true, true, false, all, DropEffectLink},
      {false, false, false, true, all, DropEffectLink},
      {true, false, false, true, DropEffectCopy | DropEffectMove, DropEffectMove},  // link not allowed
      {false, true, false, false, DropEffectMove, DropEffectMove},                 // copy not allowed
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProposeDropEffect(c.same, c.ctrl, c.shift, c.alt, c.allowed), c.expected)
        << c.same << c.ctrl << c.shift << c.alt << " " << c.allowed;
  EXPECT_EQ(AllowedDropEffects(false, false, false), all);
  // With the first two arguments set, the link is no longer offered.
  EXPECT_EQ(AllowedDropEffects(true, true, false), DropEffectCopy | DropEffectMove);
}

TEST(DragRules, DropSourceAnswers) {
  // The first argument cancels whatever the others say. Of the other two, both set cancels, either
  // one alone continues, and neither means drop.
  EXPECT_EQ(QueryContinueDrag(false, true, true), TDragContinue::dcCancel);
  EXPECT_EQ(QueryContinueDrag(true, true, false), TDragContinue::dcCancel);
  EXPECT_EQ(QueryContinueDrag(false, true, false), TDragContinue::dcContinue);
  EXPECT_EQ(QueryContinueDrag(false, false, true), TDragContinue::dcContinue);
  EXPECT_EQ(QueryContinueDrag(false, false, false), TDragContinue::dcDrop);
}

TEST(DragImage, AlphaFadesFromTheCentreAndTheKeyIsTransparent) {
  // Odd sizes put a pixel exactly in the centre, at (10, 5), where the alpha must reach its full
  // 255.
  const int w = 21, h = 11;
  std::vector<uint32_t> src(w * h, 0x00FFFFFF), dst(w * h, 0x00123456);
  src[0] = 0x00563412;  // the key 0x123456 as a DIB pixel
  ComputeAlphaChannel(src.data(), dst.data(), w, h, true, 0x123456);
  auto alpha = [&](int x, int y) { return dst[y * w + x] >> 24; };
  EXPECT_EQ(alpha(10, 5), 255u);
  EXPECT_EQ(alpha(0, 0), 0u);
  EXPECT_EQ(dst[0] & 0xFFFFFF, 0x123456u);  // colour bytes untouched
  // exp(-8 × 10/21) at the row's ends, both sides alike.
  EXPECT_EQ(alpha(20, 5), 6u);
  EXPECT_EQ(alpha(0, 5), 6u);
  EXPECT_LT(alpha(15, 5), alpha(12, 5));
  ComputeAlphaChannel(src.data(), dst.data(), w, h, false, 0x123456);
  EXPECT_GT(alpha(0, 0), 0u);  // no key: every pixel gets the radial alpha
}

TEST(DragImage, MovedStripsNeverOverlapAndCoverTheDelta) {
  const int w = 10, h = 8;
  // The comparisons are strict, so strips that merely share an edge do not count as overlapping,
  // and neither does an empty strip.
  auto overlap = [](const TDragStrip& a, const TDragStrip& b) {
    return !a.Empty() && !b.Empty() && a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
           b.Y < a.Y + a.Height;
  };
  auto area = [](const TDragStrip& s) { return s.Empty() ? 0 : s.Width * s.Height; };
  // The loops stay below the image size in both directions. From a full width or height on, the
  // whole image is captured again, as the end of this test shows.
  for (int dx = -9; dx <= 9; ++dx) {
    for (int dy = -7; dy <= 7; ++dy) {
      TDragStrips s = ComputeDragStrips(w, h, dx, dy);
      // A column of |dx| by the full height and a row of |dy| by the width that is left, so the
      // corner counts once. For 3, -2 that is 3 × 8 + 2 × 7 = 38, and the scrolled 7 × 6 = 42
      // completes the 80 pixels.
      const int expected = std::abs(dx) * h + std::abs(dy) * (w - std::abs(dx));
      EXPECT_FALSE(overlap(s.RestoreColumn, s.RestoreRow)) << dx << "," << dy;
      EXPECT_FALSE(overlap(s.CaptureColumn, s.CaptureRow)) << dx << "," << dy;
      EXPECT_EQ(area(s.RestoreColumn) + area(s.RestoreRow), expected) << dx << "," << dy;
      EXPECT_EQ(area(s.CaptureColumn) + area(s.CaptureRow), expected) << dx << "," << dy;
      // What scrolls plus what is captured is the whole image.
      EXPECT_EQ(area(s.ScrollRect) + expected, w * h) << dx << "," << dy;
    }
  }
  TDragStrips s = ComputeDragStrips(w, h, 3, -2);
  EXPECT_EQ(s.RestoreColumn, (TDragStrip{7, 0, 3, 8}));
  EXPECT_EQ(s.RestoreRow, (TDragStrip{0, 0, 7, 2}));
  EXPECT_EQ(s.CaptureColumn, (TDragStrip{0, 0, 3, 8}));
  EXPECT_EQ(s.CaptureRow, (TDragStrip{3, 6, 7, 2}));
  EXPECT_EQ(s.ScrollRect, (TDragStrip{0, 2, 7, 6}));
  EXPECT_TRUE(DragNeedsFullRecapture(w, h, 10, 0, false));
  EXPECT_TRUE(DragNeedsFullRecapture(w, h, 0, -8, false));
  EXPECT_TRUE(DragNeedsFullRecapture(w, h, 0, 0, true));
  EXPECT_FALSE(DragNeedsFullRecapture(w, h, 9, 7, false));
}

TEST(DragImage, RestrictionsIgnoreTheOtherAxis) {
  int dx, dy;
  // A delta is the first point minus the second: 100 - 90 = 10 across and 100 - 80 = 20 down. The
  // restricted axis is answered with 0 although the points differ there.
  DragDeltas(dmrHorizontalOnly, 100, 100, 90, 80, dx, dy);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 0);
  DragDeltas(dmrVerticalOnly, 100, 100, 90, 80, dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 20);
  DragDeltas(dmrNone, 100, 100, 110, 80, dx, dy);
  EXPECT_EQ(dx, -10);
  EXPECT_EQ(dy, 20);
}

}  // namespace
