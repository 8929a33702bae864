// Where the styled bars' windows go: over the native bars, below the
// header, inside the border, and mirrored for right to left.
#include <gtest/gtest.h>

#include "tree/LazyTreesStyledBarPlacement.h"

namespace {

// A 400 x 300 tree at (10, 20) with a 17-px vertical bar and a 17-px
// horizontal bar, in client coordinates.
struct Bars {
  TStyledScrollBar v{true}, h{false};
  Bars(bool vertical, bool horizontal) {
    v.Calc({383, 0, 400, 259}, {}, 17, vertical, true);
    h.Calc({0, 259, 383, 276}, {}, 17, horizontal, true);
  }
};

}  // namespace

TEST(StyledBarPlacement, BarWindowsFollowTheHeaderTheBorderAndTheReadingOrder) {
  struct Case {
    const char* name;
    bool vertical;  // which bar's window
    bool verticalVisible, horizontalVisible;
    int header, borderWidth;
    bool border, rightToLeft;
    TTreeRect expected;
  };
  const Case cases[] = {
      {"vertical", true, true, true, 24, 0, false, false, {393, 44, 410, 320}},
      {"vertical, no header", true, true, true, 0, 0, false, false, {393, 20, 410, 320}},
      {"vertical, right to left", true, true, true, 24, 0, false, true, {10, 44, 27, 320}},
      {"vertical, right to left, border", true, true, true, 24, 1, true, true, {13, 45, 30, 316}},
      {"vertical, border", true, true, true, 24, 1, true, false, {394, 45, 411, 316}},
      {"horizontal", false, true, true, 24, 0, false, false, {10, 303, 393, 320}},
      {"horizontal, right to left", false, true, true, 24, 0, false, true, {27, 303, 410, 320}},
      {"horizontal, right to left, no vertical bar", false, false, true, 24, 0, false, true, {10, 303, 393, 320}},
      {"horizontal, border", false, true, true, 24, 1, true, false, {11, 304, 394, 321}},
      {"hidden vertical", true, false, true, 24, 0, false, true, {}},
      {"hidden horizontal", false, true, false, 24, 0, false, false, {}},
  };
  for (const Case& c : cases) {
    const Bars bars(c.verticalVisible, c.horizontalVisible);
    TStyledBarFrame frame;
    frame.Tree = {10, 20, 410, 320};
    frame.HeaderHeight = c.header;
    frame.BorderWidth = c.borderWidth;
    frame.Border = c.border;
    frame.RightToLeft = c.rightToLeft;
    const TTreeRect r = StyledBarWindowRect(c.vertical ? bars.v : bars.h, bars.v, frame);
    EXPECT_EQ(r, c.expected) << c.name << ": " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
}
