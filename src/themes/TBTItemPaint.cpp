// Painting of themed items: the item describes its state in an item info and
// the theme draws the button or menu line, the arrows, caption, shortcut,
// image and check mark in the places the item computes.
#include "themes/TBTItems.h"
#include "themes/TBTLayout.h"
#include "toolbar/TBCommonWin.h"

namespace {

RECT CentredIn(const RECT& area, SIZE size) {
  const int left = area.left + (area.right - area.left - size.cx) / 2;
  const int top = area.top + (area.bottom - area.top - size.cy) / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

int ExternalLeadingOf(TCanvas* canvas) {
  canvas->SelectObjects();
  TEXTMETRICW tm{};
  GetTextMetricsW(canvas->Handle(), &tm);
  return tm.tmExternalLeading;
}

}  // namespace

void TTBTItemViewer::DrawItemImage(TCanvas* Canvas, const RECT& ARect, const TTBTItemInfo& ItemInfo) {
  TImageList* list = GetImageList();
  const int index = FItem->ImageIndex();
  if (!list || index < 0 || index >= list->Count() || !ActiveTheme) return;
  ActiveTheme->PaintImage(Canvas, ARect, ItemInfo, list, index);
  auto* t = dynamic_cast<TTBTCustomItem*>(FItem);
  if (t && t->OnDrawImage)
    t->OnDrawImage(FItem, this, Canvas, ARect, ActiveTheme->GetImageOffset(Canvas, ItemInfo, list),
                   ItemStateFlags(ItemInfo));
}

void TTBTItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
                           bool UseDisabledShadow) {
  TTBTTheme* theme = ActiveTheme;
  if (!theme) {
    TTBItemViewer::Paint(Canvas, ClientAreaRect, IsHoverItem, IsPushed, UseDisabledShadow);
    return;
  }
  const TTBItemStyle style = FItem->ItemStyle();
  const TTBItemOptions opts = FItem->EffectiveOptions();
  const bool toolbarStyle = IsToolbarStyle();
  const bool split = (style & tbisCombo) != 0;
  const bool submenu = (style & tbisSubmenu) != 0;
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  const bool customizing = FView && FView->Customizing();

  // 1. A split button pressed without the view's capture: the arrow is down.
  bool arrowPushed = false;
  if (split && IsPushed && !(FView && FView->Capture())) {
    IsPushed = false;
    arrowPushed = true;
  }

  // 2. The item info.
  const bool imageShown = GetImageShown();
  const SIZE image = imageShown ? GetImageSize() : SIZE{0, 0};
  TTBTItemInfo info{};
  info.ViewType = ViewTypeOf(FView);
  if (toolbarStyle) info.ItemOptions |= ioToolbarStyle;
  if (split) info.ItemOptions |= ioCombo;
  if (FItem->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  if (submenu) info.ItemOptions |= ioSubmenuItem;
  if (ApplicationIsActive()) info.ItemOptions |= ioAppActive;
  info.Enabled = FItem->Enabled() || customizing;
  info.Pushed = IsPushed;
  info.Selected = FItem->Checked();
  info.ImageShown = imageShown;
  info.ImageWidth = image.cx;
  info.ImageHeight = image.cy;
  info.HoverKind = HoverKindOf(IsHoverItem, info.Enabled, FView && FView->MouseOverSelected());
  const bool openSubmenu = FView && (FView->State() & vsModal) && FView->OpenViewer();
  info.IsPopupParent = toolbarStyle && (openSubmenu || submenu) && (split ? arrowPushed : IsPushed);
  info.IsVertical = vertical && !split;
  info.PopupMargin = ImageColumnWidth(this);

  // 3. The font and the caption's colour.
  if (FView) SelectViewFont(FView, Canvas, FItem);
  Canvas->Font()->SetColor(theme->GetItemTextColor(info));
  const int stateFlags = ItemStateFlags(info);
  DoAdjustFont(Canvas->Font(), stateFlags);
  const TColor captionColor = Canvas->Font()->Color();

  // 4. The caption and its size.
  const bool rotated = CaptionRotated();
  const bool captionShown = CaptionShown();
  String caption;
  SIZE captionSize{0, 0};
  UINT flags = GetTextFlags();
  if (rotated || !toolbarStyle) flags |= DT_SINGLELINE;
  if (captionShown) {
    caption = GetCaptionText();
    captionSize = GetTextSize(Canvas, caption, flags, rotated, stateFlags);
  }

  const RECT whole = ClientAreaRect;
  RECT content = whole;
  bool arrowUnderImage = false;
  const TTBTItemLayout layout = EffectiveItemLayout(ItemLayout(), (opts & tboImageAboveCaption) != 0, vertical);
  if (toolbarStyle) {
    // 5. Buttons, the split half or the drop-down arrow.
    const bool arrowed = submenu && (split || (opts & tboDropdownArrow));
    RECT arrow{0, 0, 0, 0};
    if (arrowed) {
      const int daw = theme->DropdownArrowWidth(), dam = theme->DropdownArrowMargin();
      const bool glyphTopChosen =
          ItemLayout() == tbtlGlyphTop || (ItemLayout() == tbtlAuto && (opts & tboImageAboveCaption));
      if (split) {
        info.ComboPart = cpSplitLeft;
        arrow = RECT{whole.right - theme->SplitBtnArrowWidth(), whole.top, whole.right, whole.bottom};
        content.right = arrow.left;
      } else if (glyphTopChosen && image.cx > 0 && !rotated && captionSize.cx > 0) {
        arrowUnderImage = true;
        RECT inner = whole;
        InflateRect(&inner, -2, -2);
        const int top = (inner.top + inner.bottom - image.cy - captionSize.cy - 2) / 2;
        const int right = (whole.left + whole.right + daw + image.cx + 4) / 2;
        arrow = RECT{right - daw, top, right, top + image.cy};
      } else if (vertical) {
        arrow = RECT{whole.left, whole.bottom - daw - dam, whole.right, whole.bottom - dam};
      } else {
        arrow = RECT{whole.right - daw - dam, whole.top, whole.right - dam, whole.bottom};
      }
      if (!split) info.ComboPart = cpCombo;
    }
    if (split) {
      theme->PaintButton(Canvas, content, info);
      const TTBTItemInfo saved = info;
      info.Pushed = arrowPushed;
      info.Selected = false;
      info.ComboPart = cpSplitRight;
      theme->PaintButton(Canvas, arrow, info);
      info = saved;
    } else {
      theme->PaintButton(Canvas, whole, info);
      if (arrowed) {
        theme->PaintDropDownArrow(Canvas, arrow, info);
        if (!arrowUnderImage) (vertical ? content.bottom : content.right) -= theme->DropdownArrowWidth();
      }
    }
    InflateRect(&content, -2, -2);
  } else {
    // 6. The menu line.
    TTBTItemInfo menuInfo = info;
    theme->PaintMenuItem(Canvas, whole, menuInfo);
    TTBTMargins m{};
    theme->GetMargins(GetItemMarginID(), m);
    content = RECT{whole.left + m.LeftWidth, whole.top + m.TopHeight, whole.right - m.RightWidth,
                   whole.bottom - m.BottomHeight};
  }

  // A text's rectangle places it but does not clip it: the glyphs drawn
  // can reach a few pixels past the extent the font reports (Wine draws
  // "Bytes per row..." 3 pixels wider than it measures it), and a
  // rectangle exactly that wide would cut off the last letters. The item's
  // own bounds still clip.
  auto drawText = [&](RECT r, const String& text, UINT format, bool turned) {
    Canvas->Font()->SetColor(captionColor);
    bool paintDefault = true;
    PaintCaptionHook(Canvas, whole, r, turned, paintDefault);
    if (paintDefault) theme->PaintCaption(Canvas, r, info, text, format | DT_NOCLIP, turned);
  };

  if (toolbarStyle) {
    // 7. The caption of a button.
    if (captionShown) {
      UINT format = flags | DT_CENTER | DT_VCENTER;
      RECT area = content;
      if (imageShown) {
        if (layout == tbtlGlyphLeft) {
          area.left += image.cx + 3;
          format &= ~static_cast<UINT>(DT_CENTER);
        } else {
          area.top += image.cy + 1 + (rotated ? 3 : 0);
          format &= ~static_cast<UINT>(DT_VCENTER);
        }
      }
      drawText(CentredIn(area, captionSize), caption, format, rotated);
    }
  } else {
    // 8, 9. The caption and the shortcut of a menu line.
    TTBTMargins m{};
    theme->GetMargins(GetItemMarginID(), m);
    const int leading = ExternalLeadingOf(Canvas);
    auto line = [&](int left, int width, int textHeight) {
      RECT r{left, content.top, left + width, content.bottom};
      if (content.bottom - content.top - textHeight - leading == m.BottomHeight) --r.bottom;
      r.top += leading;
      return r;
    };
    const UINT format = flags | DT_VCENTER;
    if (captionShown) {
      const SIZE s = GetTextSize(Canvas, caption, format, false, stateFlags);
      const int left = content.left + theme->MenuImageTextSpace() + info.PopupMargin + theme->MenuLeftCaptionMargin();
      drawText(line(left, s.cx, s.cy), caption, format, false);
    }
    const String shortCut = FItem->GetShortCutText();
    if (!shortCut.empty()) {
      const SIZE s = GetTextSize(Canvas, shortCut, format, false, stateFlags);
      const int right = content.right - (content.bottom - content.top);
      drawText(line(right - s.cx, s.cx, s.cy), shortCut, format, false);
    }
  }

  // 10. The image, or the check mark of a checked menu line.
  if (imageShown || (!toolbarStyle && FItem->Checked())) {
    RECT area = content;
    if (toolbarStyle) {
      if (arrowUnderImage) OffsetRect(&area, -(theme->DropdownArrowWidth() - 1) / 2, 0);
      if (layout == tbtlGlyphLeft) {
        area.right = area.left + image.cx + 2;
      } else {
        area.top = (area.top + area.bottom - image.cy - captionSize.cy - 2) / 2;
        area.bottom = area.top + image.cy;
      }
    } else {
      area.right = area.left + (area.bottom - area.top);
    }
    if (imageShown) {
      DrawItemImage(Canvas, CentredIn(area, image), info);
    } else {
      TTBTItemInfo mark = info;
      if (FItem->RadioItem()) mark.ItemOptions |= ioRadio;
      theme->PaintCheckMark(Canvas, area, mark);
    }
  }
}

void TTBTSeparatorItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool IsPushed, bool) {
  auto* sep = dynamic_cast<TTBTSeparatorItem*>(FItem);
  if ((sep && sep->Size() == 0) || !ActiveTheme) return;
  const bool toolbarStyle = IsToolbarStyle();
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  auto* plain = dynamic_cast<TTBSeparatorItem*>(FItem);
  TTBTItemInfo info{};
  info.ViewType = ViewTypeOf(FView);
  if (toolbarStyle) info.ItemOptions |= ioToolbarStyle;
  if (FItem->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  info.Enabled = !(plain && plain->Blank());
  info.Pushed = IsPushed;
  info.IsVertical = vertical;
  if (!toolbarStyle) info.PopupMargin = ImageColumnWidth(this);
  const bool lineSep = (State & tbvsLineSep) != 0;
  const bool horizontal = SeparatorIsHorizontal(HasViewBits(info.ViewType, vtChevronPopup),
                                                FView && FView->IsPopup() && !toolbarStyle, vertical, lineSep);
  ActiveTheme->PaintSeparator(Canvas, ClientAreaRect, info, horizontal, lineSep);
}
