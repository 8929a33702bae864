// Text fitting, pixel blending, string builders and the node slab.
#include <gtest/gtest.h>

#include "tree/LazyTrees.Classes.h"
#include "tree/LazyTrees.Utils.h"
#include "tree/LazyTreesNodeSlab.h"

namespace {

// Gives every character a width of 7, so the expected results can be worked out by hand: "abc"
// measures 21 and an empty text 0. The text functions take it as their measuring callback, so no
// font is needed.
int Pitch7(std::wstring_view t) { return 7 * static_cast<int>(t.size()); }

TEST(Utils, ShortenTextToWidth) {
  struct Case {
    const wchar_t* text;
    int width, ellipsis;
    const wchar_t* result;
  };
  // An ellipsis width of 0 asks for the dots to be measured, which gives 21 here. The last case
  // passes 6 instead, which leaves 20 - 6 = 14, room for two characters.
  for (Case c : {Case{L"abc", 20, 0, L""},          // below the width of "..." (21)
                 Case{L"abc", 21, 0, L""},          // just "..." fits: not shortened to nothing but...
                 Case{L"abc", 28, 0, L"a..."},      // room for one character
                 Case{L"abc", 1000, 0, L"ab..."},   // never the whole text
                 Case{L"", 100, 0, L""},
                 Case{L"abc", 0, 0, L""},
                 Case{L"abcdef", 20, 6, L"ab..."}}) {  // a given ellipsis width is trusted
    EXPECT_EQ(ShortenTextToWidth(Pitch7, c.text, c.width, c.ellipsis), c.result) << c.width;
  }
}

TEST(Utils, WrapTextToWidth) {
  struct Case {
    const wchar_t* text;
    int width;
    bool rtl;
    const wchar_t* result;
  };
  // At width 56 "one two" (49) fits and "one two three" (91) does not. A word too long for a line
  // is cut into pieces of 28 / 7 = 4 characters; with rtl the lines are filled from the end of the
  // text, so the short piece comes last. A line takes at least one character even when that is too
  // wide, as "x" at width 1 shows.
  for (Case c : {Case{L"  one two three  ", 56, false, L"one two\nthree"},
                 Case{L"one two three", 1000, false, L"one two three"},
                 Case{L"abcdefghij", 28, false, L"abcd\nefgh\nij"},
                 Case{L"abcdefghij", 28, true, L"ghij\ncdef\nab"},
                 Case{L"one two three", 56, true, L"three\none two"},
                 Case{L"x", 1, false, L"x"},
                 Case{L"   ", 10, false, L""}}) {
    EXPECT_EQ(WrapTextToWidth(Pitch7, c.text, c.width, c.rtl), c.result) << StringToUtf8(c.text);
  }
}

TEST(Utils, OrderedRect) {
  EXPECT_EQ(OrderedRect({10, 20, 0, 5}), (TTreeRect{0, 5, 10, 20}));
  EXPECT_EQ(OrderedRect({0, 5, 10, 20}), (TTreeRect{0, 5, 10, 20}));
}

TEST(Utils, BlendLines) {
  // Pixels as 0xAARRGGBB.
  const uint32_t source[2] = {0xFF204060, 0x80FFFFFF};
  struct Case {
    const char* what;
    std::function<void(uint32_t*)> blend;
    uint32_t expected[2];
  };
  const uint32_t target0[2] = {0x00000000, 0x10101010};
  // Each channel moves from target towards source by alpha / 256, rounded down: at 128, 0x10
  // towards 0x80 gives 16 + 112 * 128 / 256 = 72 = 0x48. Dividing by 256 means that 255 does not
  // quite reach the source, hence 0xFE. A bias is added afterwards and stops at 0xFF. The constant
  // colour has red in its lowest byte, so 0x000000FF ends up in the third byte of the pixel.
  for (const Case& c : std::vector<Case>{
           {"constant 0", [&](uint32_t* t) { BlendLineConstantAlpha(source, t, 2, 0, 0); }, {0x00000000, 0x10101010}},
           {"constant 128", [&](uint32_t* t) { BlendLineConstantAlpha(source, t, 2, 128, 0); },
            {0x7F102030, 0x48878787}},
           {"bias", [&](uint32_t* t) { BlendLineConstantAlpha(source, t, 2, 0, 200); }, {0xC8C8C8C8, 0xD8D8D8D8}},
           {"saturated", [&](uint32_t* t) { BlendLineConstantAlpha(source, t, 2, 255, 200); }, {0xFFE7FFFF, 0xFFFFFFFF}},
           {"per pixel", [&](uint32_t* t) { BlendLinePerPixelAlpha(source, t, 2, 0); }, {0xFE1F3F5F, 0x48878787}},
           {"master", [&](uint32_t* t) { BlendLineMasterAlpha(source, t, 2, 128, 0); }, {0x7E0F1F2F, 0x2C4B4B4B}},
           {"colour 0", [&](uint32_t* t) { BlendLineConstantColor(t, 2, 0x00FF0000, 0); }, {0x00000000, 0x10101010}},
           {"colour 255", [&](uint32_t* t) { BlendLineConstantColor(t, 2, 0x000000FF, 255); },
            {0x00FE0000, 0x00FE0000}}}) {
    // The blends write in place, so each case starts from a fresh copy.
    uint32_t target[2] = {target0[0], target0[1]};
    c.blend(target);
    EXPECT_EQ(target[0], c.expected[0]) << c.what << std::hex << " " << target[0];
    EXPECT_EQ(target[1], c.expected[1]) << c.what << std::hex << " " << target[1];
  }
}

TEST(Utils, BufferedStrings) {
  TBufferedString s;
  s.Add(L"");
  // Adding nothing allocates nothing.
  EXPECT_EQ(s.Capacity(), 0u);
  s.Add(L"abc");
  s.AddNewLine();
  // With the 5 characters before it this makes 5005, more than 4096, so the buffer has to grow and
  // keep what it already holds.
  s.Add(std::wstring(5000, L'x'));
  EXPECT_EQ(s.AsString(), L"abc\r\n" + std::wstring(5000, L'x'));
  EXPECT_EQ(s.Capacity() % 4096, 0u);
  TBufferedRawByteString r;
  r.AddNewLine();
  r.Add("z");
  EXPECT_EQ(r.AsString(), "\r\nz");
  EXPECT_EQ(r.Capacity(), 4096u);
}

TEST(Utils, NodeSlab) {
  TNodeSlab slab;
  slab.SetSlotSize(20);
  // Slot sizes are rounded up, here from 20 to 24.
  EXPECT_EQ(slab.SlotSize(), 24u);
  std::vector<void*> slots;
  for (int i = 0; i < 1000; ++i) slots.push_back(slab.Allocate());
  for (void* p : slots) EXPECT_TRUE(slab.IsLive(p));
  // Dirties the slot, so that the zero check after its reuse proves something.
  static_cast<uint8_t*>(slots[7])[3] = 0xAB;
  slab.Free(slots[7]);
  EXPECT_FALSE(slab.IsLive(slots[7]));
  void* again = slab.Allocate();
  EXPECT_EQ(again, slots[7]);
  EXPECT_EQ(static_cast<uint8_t*>(again)[3], 0);  // zeroed again
  // An address inside a live slot does not count as live; only the start of a slot does.
  EXPECT_FALSE(slab.IsLive(static_cast<uint8_t*>(slots[3]) + 8));
  // The slot size is fixed while slots are in use.
  EXPECT_THROW(slab.SetSlotSize(64), EInvalidOperation);
  EXPECT_EQ(slab.LiveCount(), 1000u);
  // Reserved room cannot fail later; beyond the limit nothing is reserved.
  slab.SetLimit(slab.BytesAllocated() + 100);
  EXPECT_THROW(slab.Reserve(100000), EOutOfMemory);
  slab.SetLimit(0);
  // Frees each slot once, whichever address the second allocation gave. Once the last slot is free
  // the slab holds no memory.
  for (void* p : slots) slab.Free(p == slots[7] ? again : p);
  EXPECT_EQ(slab.BytesAllocated(), 0u);
}

}  // namespace
