// The classic size of item viewers, with fixed text metrics, their hint
// text and the button part of split buttons.
#include <gtest/gtest.h>

#include "toolbar/TBViewerSize.h"

namespace {

// Every character 7 pixels wide, the font 13 high (15 rotated, so that the
// test sees which one is used), leading 1.
class TFixedText : public TTBTextMeasurer {
 public:
  bool Rotated = false;
  int TextHeight() override { return Rotated ? 15 : 13; }
  int ExternalLeading() override { return 1; }
  int TextWidth(const String& text) override { return 7 * static_cast<int>(text.size()); }
  void SetRotated(bool r) override { Rotated = r; }
};

}  // namespace

TEST(ViewerSize, ToolbarButtons) {
  TFixedText text;
  struct Row {
    const char* What;
    TTBViewerSizeInput In;
    int W, H;
  };
  auto in = [](auto fn) {
    TTBViewerSizeInput i;
    i.ToolbarStyle = true;
    fn(i);
    return i;
  };
  const Row rows[] = {
      {"caption", in([](auto& i) { i.CaptionShown = true; i.Caption = L"&Find"; }), 6 + 28 + 6, 6 + 13},
      {"image only", in([](auto& i) { i.ImageShown = i.HasImageList = true; i.ImageWidth = i.ImageHeight = 16; }),
       6 + 17, 22},
      {"image and caption", in([](auto& i) {
         i.CaptionShown = i.ImageShown = i.HasImageList = true;
         i.Caption = L"Go";
         i.ImageWidth = i.ImageHeight = 16;
       }),
       6 + 14 + 6 + 17, 22},
      {"image above caption", in([](auto& i) {
         i.CaptionShown = i.ImageShown = i.HasImageList = i.ImageAboveCaption = true;
         i.Caption = L"Go";
         i.ImageWidth = 24;
         i.ImageHeight = 16;
       }),
       31, 6 + 13 + 16},
      {"rotated", in([](auto& i) {
         i.CaptionShown = i.Rotated = true;
         i.Caption = L"Abc";
       }),
       6 + 15, 6 + 21 + 6},
      {"split button", in([](auto& i) { i.Submenu = i.Combo = true; }), 6 + 11, 6},
      {"drop-down arrow", in([](auto& i) { i.Submenu = i.DropdownArrow = true; }), 6 + 8, 6},
      {"drop-down arrow, vertical", in([](auto& i) { i.Submenu = i.DropdownArrow = i.VerticalView = true; }), 6,
       6 + 8},
      {"empty", in([](auto&) {}), 6, 6},
  };
  for (const Row& r : rows) {
    int w = -1, h = -1;
    ClassicCalcSize(r.In, text, w, h);
    EXPECT_EQ(w, r.W) << r.What;
    EXPECT_EQ(h, r.H) << r.What;
    EXPECT_FALSE(text.Rotated) << r.What;
  }
}

TEST(ViewerSize, MenuItems) {
  TFixedText text;
  TTBViewerSizeInput i;
  i.Caption = L"&Open...";  // the part before the tab
  i.ShortCutText = L"Ctrl+O";
  int w, h;
  ClassicCalcSize(i, text, w, h);
  // Height: font + leading + 4; the image column as wide as the height.
  EXPECT_EQ(h, 13 + 1 + 4);
  EXPECT_EQ(w, 49 + (18 + 6) + (18 + 42 - 6) + 18);
  // With 16 x 16 images the row is at least 19 high and the column scales.
  i.HasImageList = true;
  i.ImageWidth = i.ImageHeight = 16;
  ClassicCalcSize(i, text, w, h);
  EXPECT_EQ(h, 19);
  EXPECT_EQ(w, 49 + (19 + 6) + (19 + 42 - 6) + 19);
  EXPECT_EQ(MenuImageColumnWidth(true, 32, 16, 38), 70);  // (32 + 3) * 38 / (16 + 3)
  // A caption that is not shown still gives a menu item its height.
  i.ShortCutText.clear();
  i.Caption.clear();
  i.HasImageList = false;
  ClassicCalcSize(i, text, w, h);
  EXPECT_EQ(h, 18);
  EXPECT_EQ(w, 18 + 6 + 18);
}

TEST(ViewerSize, Separators) {
  int w = 0, h = 0;
  SeparatorCalcSize(false, 13, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 9);  // 26 / 3 rounded up
  SeparatorCalcSize(false, 12, w, h);
  EXPECT_EQ(h, 9 + 8);
  SeparatorCalcSize(true, 13, w, h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 6);
}

TEST(ViewerSize, SplitButtonParts) {
  // A 60-pixel split button: its arrow is the right 11 pixels.
  EXPECT_TRUE(PtInButtonPart(48, 60, true, true, true, 13));
  EXPECT_FALSE(PtInButtonPart(49, 60, true, true, true, 13));
  // In menus the arrow is as wide as a check mark.
  EXPECT_TRUE(PtInButtonPart(46, 60, true, true, false, 13));
  EXPECT_FALSE(PtInButtonPart(47, 60, true, true, false, 13));
  // Plain items: all button, submenus none.
  EXPECT_TRUE(PtInButtonPart(59, 60, false, false, true, 13));
  EXPECT_FALSE(PtInButtonPart(0, 60, true, false, true, 13));
}

TEST(ViewerSize, HintTexts) {
  auto hint = [](auto fn) {
    TTBHintInput in;
    in.Caption = L"&Open...";
    in.ShortCutText = L"Ctrl+O";
    in.ShortCutsInHints = true;
    fn(in);
    return ViewerHintText(in);
  };
  EXPECT_EQ(hint([](auto&) {}), L"Open (Ctrl+O)");
  EXPECT_EQ(hint([](auto& in) { in.ShortCutsInHints = false; }), L"Open");
  EXPECT_EQ(hint([](auto& in) { in.ShortCutText.clear(); }), L"Open");
  EXPECT_EQ(hint([](auto& in) { in.Hint = L"Open a file|Opens a file from disk"; }), L"Open a file (Ctrl+O)");
  EXPECT_EQ(hint([](auto& in) { in.NoAutoHint = true; }), L"");
  // A submenu whose caption shows needs no hint; a split button gets one.
  EXPECT_EQ(hint([](auto& in) { in.Submenu = true; }), L"");
  EXPECT_EQ(hint([](auto& in) { in.Submenu = in.Combo = true; }), L"Open (Ctrl+O)");
  EXPECT_EQ(hint([](auto& in) { in.Submenu = true; in.CaptionShown = false; }), L"Open (Ctrl+O)");
  // The action may veto or change the text.
  EXPECT_EQ(hint([](auto& in) { in.ActionHint = [](String&) { return false; }; }), L"");
  EXPECT_EQ(hint([](auto& in) {
    in.ActionHint = [](String& s) {
      s = L"Changed";
      return true;
    };
  }),
            L"Changed (Ctrl+O)");
  EXPECT_EQ(hint([](auto& in) { in.Caption = L"Go to:"; in.ShortCutText.clear(); }), L"Go to");
}
