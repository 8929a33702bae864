// The edit item's size: the box width, the caption label in menus, and the
// height rule.
#include <gtest/gtest.h>

#include "themes/TBExtItemsSize.h"

TEST(EditItemSize, HeightsAndWidthsInMenusAndToolbars) {
  struct Case {
    int textHeight, editWidth;
    bool toolbar, caption;
    int captionWidth, width, height;
  } cases[] = {
      {8, 64, false, false, 0, 64, 15},    // 8 + 2 = 10, raised to 8 + 7
      {32, 64, false, false, 0, 64, 40},   // 32 + 8
      {13, 64, false, false, 0, 64, 20},   // 13 + 4 (rounded up) = 17, raised to 20
      {13, 64, true, false, 0, 64, 20},    // toolbar: 13, raised to 20
      {32, 64, true, false, 0, 64, 39},    // toolbar: no quarter added
      {13, 100, false, true, 50, 160, 20}, // caption width + 10 in menus
      {13, 100, true, true, 50, 100, 20},  // never in toolbars
  };
  for (const Case& c : cases) {
    TEditItemSizeInput in;
    in.TextHeight = c.textHeight;
    in.EditWidth = c.editWidth;
    in.ToolbarStyle = c.toolbar;
    in.HasCaption = c.caption;
    in.CaptionWidth = c.captionWidth;
    int w = 0, h = 0;
    EditItemSize(in, w, h);
    EXPECT_EQ(w, c.width) << &c - cases;
    EXPECT_EQ(h, c.height) << &c - cases;
  }
}
