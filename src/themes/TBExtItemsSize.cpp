/*
 * Computes an edit item's outer size; the menu's extra height matters only once DivRoundUp(h, 4)
 * exceeds seven.
 */
#include "themes/TBExtItemsSize.h"

#include <algorithm>

#include "toolbar/TBCommon.h"

void EditItemSize(const TEditItemSizeInput& in, int& width, int& height) {
  const int h = in.TextHeight;
  width = in.EditWidth;
  height = h;
  if (!in.ToolbarStyle) {
    if (in.HasCaption) width += in.CaptionWidth + 10;
    height += DivRoundUp(h, 4);
  }
  height = std::max(height, h + 7);
}
