/*
 * Measures toolbar buttons and menu items, builds their hint text and tells which part of a split
 * button was hit. No state is kept between calls. ClassicCalcSize grows width and height step by
 * step, so each step relies on what the earlier ones left there.
 */
#include "toolbar/TBViewerSize.h"

#include <algorithm>

#include "toolbar/TBCommon.h"

void ClassicCalcSize(const TTBViewerSizeInput& in, TTBTextMeasurer& text, int& width, int& height) {
  width = height = in.ToolbarStyle ? 6 : 0;
  if (!in.ToolbarStyle || in.CaptionShown) {
    String caption = StripAccelChars(in.Caption);
    if (in.Rotated) {
      text.SetRotated(true);
      width += text.TextHeight();
      height += text.TextWidth(caption);
      // Turned back at once, because the menu part below measures with the same measurer.
      text.SetRotated(false);
      if (in.ToolbarStyle) height += 6;
    } else {
      height += text.TextHeight();
      width += text.TextWidth(caption);
      if (in.ToolbarStyle) width += 6;
    }
  }
  if (in.ToolbarStyle && in.ImageShown && in.HasImageList) {
    if (in.Rotated || in.ImageAboveCaption) {
      height += in.ImageHeight;
      width = std::max(width, in.ImageWidth + 7);
    } else {
      width += in.ImageWidth + 1;
      height = std::max(height, in.ImageHeight + 6);
    }
  }
  if (in.ToolbarStyle && in.Submenu) {
    if (in.Combo)
      width += 11;
    else if (in.DropdownArrow)
      (in.VerticalView ? height : width) += 8;
  }
  if (!in.ToolbarStyle) {
    height += text.ExternalLeading() + 4;
    if (in.HasImageList) height = std::max(height, in.ImageHeight + 3);
    // The height must be final here: the image column, the shortcut gap and the last margin are
    // all derived from it.
    width += MenuImageColumnWidth(in.HasImageList, in.ImageWidth, in.ImageHeight, height) + 6;
    if (!in.ShortCutText.empty()) width += height + text.TextWidth(in.ShortCutText) - 6;
    width += height;
  }
}

int MenuImageColumnWidth(bool hasImageList, int imageWidth, int imageHeight, int itemHeight) {
  if (!hasImageList) return itemHeight;
  // Scales the padded image width by item height over padded image height: a 35 x 16 image in a 22
  // high item gives 38 * 22 / 19 = 44.
  return TBMulDiv(imageWidth + 3, itemHeight, imageHeight + 3);
}

void SeparatorCalcSize(bool toolbarStyle, int fontHeight, int& width, int& height) {
  if (toolbarStyle) {
    width = height = 6;
    return;
  }
  // Adds to the caller's height and leaves width alone, so both need a value beforehand; font
  // height 13 adds 9.
  height += DivRoundUp(2 * fontHeight, 3);
}

String ViewerHintText(const TTBHintInput& in) {
  String s = GetShortHint(in.Hint);
  if (s.empty() && !in.NoAutoHint && (!in.Submenu || in.Combo || !in.CaptionShown))
    s = StripAccelChars(StripTrailingPunctuation(in.Caption));
  // The hook gets the text by reference and may rewrite it. It runs before the shortcut is added,
  // so a vetoed hint stays empty.
  if (in.ActionHint && !in.ActionHint(s)) s.clear();
  if (!s.empty() && in.ShortCutsInHints && !in.ShortCutText.empty())
    s = Format(L"%s (%s)", {s, in.ShortCutText});
  return s;
}

bool PtInButtonPart(int x, int width, bool submenu, bool combo, bool toolbarStyle, int menuCheckWidth) {
  if (!combo) return !submenu;
  // The arrow takes the same 11 pixels that ClassicCalcSize adds for a combo: at width 34, x from
  // 0 to 22 is the button.
  return x < width - (toolbarStyle ? 11 : menuCheckWidth);
}
