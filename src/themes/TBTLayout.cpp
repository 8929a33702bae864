/*
 * Works out sizes, rectangles and state flags for themed windows, toolbars and items by plain
 * arithmetic. Nothing here draws or keeps state between calls: callers pass in the metrics, and
 * text is measured through a TTextMeasurer. ThemedItemSize is the entry for items and picks the
 * toolbar or the menu formula. The close button rectangles are derived from the caption rectangle
 * and the drag handle size, so a change to either moves the button too.
 */
#include "themes/TBTLayout.h"

#include <algorithm>

// The border shifts the rectangle without shrinking it. Width 200 and caption height 18 give {0,
// 0, 200, 17}; without the close button the right edge is 183, and a border of 3 by 3 then makes
// it {3, 3, 186, 20}.
RECT GetCaptionRect(const TTBTWindowInfo& info, bool adjustForBorder, bool minusCloseButton,
                    int smallCaptionHeight) {
  RECT r{0, 0, info.ClientWidth, smallCaptionHeight - 1};
  if (minusCloseButton) r.right -= r.bottom - r.top;
  if (adjustForBorder) {
    r.left += info.FloatingBorderSize.x;
    r.right += info.FloatingBorderSize.x;
    r.top += info.FloatingBorderSize.y;
    r.bottom += info.FloatingBorderSize.y;
  }
  return r;
}

// A square at the caption's right end; it starts exactly where the caption ends when
// minusCloseButton is set.
RECT GetCloseButtonRect(const TTBTWindowInfo& info, bool adjustForBorder, int smallCaptionHeight) {
  RECT r = GetCaptionRect(info, adjustForBorder, false, smallCaptionHeight);
  r.left = r.right - (r.bottom - r.top);
  return r;
}

int GetDragHandleSize(const TTBTToolbarInfo& info) {
  if (!info.AllowDrag) return 0;
  // A visible close button decides the size before the handle style does, even for a style without
  // a handle.
  if (info.CloseButtonState & cbsVisible) return 14;
  switch (info.DragHandleStyle) {
    case tbtDragDouble: return 9;
    case tbtDragSingle: return 6;
    default: return 0;
  }
}

// Meant for a draggable toolbar with a visible close button: the handle is 14, so the button is 13
// square. It sits at the left border, or at the right end of a vertical toolbar.
RECT GetToolbarCloseButtonRect(const TTBTToolbarInfo& info) {
  const int s = GetDragHandleSize(info) - 1;
  const int left = info.IsVertical ? info.ClientWidth + info.BorderSize.x - s : info.BorderSize.x;
  return RECT{left, info.BorderSize.y, left + s, info.BorderSize.y + s};
}

TTBTHoverKind HoverKindOf(bool isSelectedItem, bool enabledOrCustomizing, bool selectionFollowsMouse) {
  if (!isSelectedItem) return hkNone;
  if (enabledOrCustomizing) return hkMouseHover;
  // A selected but disabled item shows a hover only when the selection does not follow the mouse.
  return selectionFollowsMouse ? hkNone : hkKeyboardHover;
}

int ItemStateFlags(const TTBTItemInfo& info) {
  int flags = 0;
  if (!info.Enabled) flags |= isfDisabled;
  // Keyboard hover sets no flag.
  if (info.HoverKind == hkMouseHover) flags |= isfHot;
  if (info.Pushed) flags |= isfPushed;
  if (info.Selected) flags |= isfSelected;
  return flags;
}

namespace {

// A caption of 40 x 13 with a 16 x 16 image at its left, Wide set, gives 6 + 40 + 4 + 17 = 67 by
// max(19, 22) = 22. With the image on top it is 50 by 35.
SIZE ToolbarItemSize(const TItemSizeInput& in, const TItemSizeMetrics& m, SIZE text, int w, int h) {
  int width = 6, height = 6;
  if (!in.Caption.empty()) {
    width += text.cx;
    height += text.cy;
    (in.Rotated ? height : width) += 4;
  }
  const bool glyphTop = in.EffectiveLayout == tbtlGlyphTop;
  if (in.ImageShown) {
    if (glyphTop) {
      height += h;
      width = std::max(width, w + 7);
    } else {
      width += w + (in.Wide ? 1 : 0);
      height = std::max(height, h + 6);
    }
  }
  if (in.Submenu) {
    if (in.SplitButton) {
      width += m.SplitBtnArrowWidth;
    } else if (in.DropdownArrow) {
      // The arrow stands beside the image here, so the button grows only if image, arrow and 9
      // pixels exceed its present extent.
      if (glyphTop && w > 0 && !in.Rotated) {
        int& along = in.VerticalView ? height : width;
        along = std::max(along, m.DropdownArrowWidth + (in.VerticalView ? h : w) + 9);
      } else {
        (in.VerticalView ? height : width) += m.DropdownArrowWidth;
      }
    }
  }
  return SIZE{width, height};
}

SIZE MenuItemSize(const TItemSizeInput& in, const TItemSizeMetrics& m, SIZE text, int h,
                  TTextMeasurer& measurer) {
  int width = text.cx;
  int height = text.cy + measurer.ExternalLeading();
  height = std::max(height, h == 0 ? 16 : h);
  width += m.MenuMargins.LeftWidth + m.MenuMargins.RightWidth;
  height += m.MenuMargins.TopHeight + m.MenuMargins.BottomHeight;
  width += in.ImageColumnWidth + m.MenuImageTextSpace + m.MenuLeftCaptionMargin + m.MenuRightCaptionMargin;
  // The height must be final by now, since both the shortcut gap and the arrow square are taken
  // from it.
  if (!in.ShortCut.empty()) width += height + measurer.TextWidthNoAccel(in.ShortCut) - 6;
  // The square at the right kept free for the submenu arrow.
  width += height;
  return SIZE{width, height};
}

}  // namespace

SIZE ThemedItemSize(const TItemSizeInput& in, const TItemSizeMetrics& metrics, TTextMeasurer& measurer) {
  // An image with either side zero counts as no image.
  const bool hasImage = in.ImageWidth > 0 && in.ImageHeight > 0;
  const int w = hasImage ? in.ImageWidth : 0, h = hasImage ? in.ImageHeight : 0;
  const SIZE text = in.Caption.empty() ? SIZE{0, 0} : measurer.TextSize(in.Caption, in.CaptionFlags, in.Rotated);
  SIZE size = in.ToolbarStyle ? ToolbarItemSize(in, metrics, text, w, h) : MenuItemSize(in, metrics, text, h, measurer);
  size.cx = std::max<int>(size.cx, in.MinWidth);
  size.cy = std::max<int>(size.cy, in.MinHeight);
  return size;
}

// Scales the column by the ratio of the line's height to the image's own. Margins of 4 in all, a
// 16 x 16 image and text 20 high give 20 * 24 / 20 = 24. The lower limit of 1 prevents a division
// by zero.
int ImageColumnWidth(int imageWidth, int imageHeight, int textHeight, int externalLeading,
                     const TTBTMargins& menuMargins) {
  const int m = menuMargins.TopHeight + menuMargins.BottomHeight;
  const int imageLine = std::max(m + imageHeight, 1);
  return (m + imageWidth) * std::max(m + textHeight + externalLeading, imageLine) / imageLine;
}

TTBTItemLayout EffectiveItemLayout(TTBTItemLayout layout, bool imageAboveCaption, bool verticalView) {
  if (layout != tbtlAuto) return layout;
  return imageAboveCaption || verticalView ? tbtlGlyphTop : tbtlGlyphLeft;
}

// Takes the layout as set on the item: EffectiveItemLayout never returns tbtlAuto, so its result
// would never be turned.
bool ItemCaptionRotated(bool verticalView, bool toolbarStyle, TTBTItemLayout layout, bool imageAboveCaption) {
  return verticalView && toolbarStyle && layout == tbtlAuto && !imageAboveCaption;
}

int ScaledFontSize(int size, int percent) {
  // One formula for point sizes and logical heights alike: a negative height
  // is rounded towards zero after the 50 is added (-11 at 200 % is -21).
  return (size * percent + 50) / 100;
}

TTBTItemInfo ThemedImageItemInfo(int flags) {
  TTBTItemInfo i{};
  // Class 0 and values from 3 up fall to the toolbar case, the only one that sets ioToolbarStyle.
  switch ((flags >> 8) & 0xF) {
    case 1: i.ViewType = vtDockPanelClass; break;
    case 2: i.ViewType = vtSpareClass; break;
    default:
      i.ViewType = vtToolbarClass;
      i.ItemOptions = ioToolbarStyle;
      break;
  }
  i.Enabled = !(flags & isfDisabled);
  i.Pushed = (flags & isfPushed) != 0;
  i.HoverKind = (flags & isfHot) ? hkMouseHover : hkNone;
  i.Selected = (flags & isfSelected) != 0;
  return i;
}

bool SeparatorIsHorizontal(bool chevronPopup, bool popup, bool verticalView, bool lineSeparator) {
  // Tested before popup, which would otherwise win when both are set.
  if (chevronPopup) return lineSeparator;
  if (popup) return true;
  // An ordinary separator lies across the view's direction: upright in a horizontal toolbar,
  // horizontal in a vertical one. A line separator is the reverse.
  return lineSeparator != verticalView;
}
