// Painting of themed items: the item describes its state in an item info and
// the theme draws the button or menu line, the arrows, caption, shortcut,
// image and check mark in the places the item computes.
#include "themes/TBTItems.h"
#include "themes/TBTLayout.h"
#include "toolbar/TBCommonWin.h"

namespace {

// A size larger than the area gives a rectangle that sticks out on both sides; nothing is cut
// here.
RECT CentredIn(const RECT& area, SIZE size) {
  const int left = area.left + (area.right - area.left - size.cx) / 2;
  const int top = area.top + (area.bottom - area.top - size.cy) / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

int ExternalLeadingOf(TCanvas* canvas) {
  // Puts the canvas font into the DC first; otherwise the metrics would describe whatever font the
  // DC held before.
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
  // The item's handler runs after the theme has painted, so what it draws lies on top of the
  // theme's image.
  auto* t = dynamic_cast<TTBTCustomItem*>(FItem);
  if (t && t->OnDrawImage)
    t->OnDrawImage(FItem, this, Canvas, ARect, ActiveTheme->GetImageOffset(Canvas, ItemInfo, list),
                   ItemStateFlags(ItemInfo));
}

void TTBTItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
                           bool UseDisabledShadow) {
  if (!ActiveTheme) {
    TTBItemViewer::Paint(Canvas, ClientAreaRect, IsHoverItem, IsPushed, UseDisabledShadow);
    return;
  }
  // The steps build on each other through the paint state. The theme needs Info to choose the text
  // colour, the button face needs the caption size to place an arrow beside the image, and the
  // face or menu line shrinks Content to the area in which caption and image are then placed.
  TPaintState s;
  s.Theme = ActiveTheme;
  s.Whole = ClientAreaRect;
  s.Content = s.Whole;
  MakePaintInfo(s, IsHoverItem, IsPushed);
  MeasurePaintCaption(Canvas, s);
  if (s.ToolbarStyle) {
    PaintButtonFace(Canvas, s);
    PaintButtonCaption(Canvas, s);
  } else {
    PaintMenuLine(Canvas, s);
    PaintMenuCaptions(Canvas, s);
  }
  PaintImageOrCheck(Canvas, s);
}

// The item's state as the theme reads it.
void TTBTItemViewer::MakePaintInfo(TPaintState& S, bool IsHoverItem, bool IsPushed) {
  const TTBItemStyle style = FItem->ItemStyle();
  const TTBItemOptions opts = FItem->EffectiveOptions();
  S.ToolbarStyle = IsToolbarStyle();
  S.Split = (style & tbisCombo) != 0;
  S.Submenu = (style & tbisSubmenu) != 0;
  S.Vertical = FView && FView->Orientation() == tbvoVertical;
  const bool customizing = FView && FView->Customizing();

  // A split button pressed without the view's capture: the arrow is down.
  if (S.Split && IsPushed && !(FView && FView->Capture())) {
    // The press moves from the main half to the arrow half. It must happen before Info is filled,
    // since Info.Pushed describes the main half and PaintButtonFace gives ArrowPushed to the other
    // one.
    IsPushed = false;
    S.ArrowPushed = true;
  }

  S.ImageShown = GetImageShown();
  S.Image = S.ImageShown ? GetImageSize() : SIZE{0, 0};
  TTBTItemInfo& info = S.Info;
  info.ViewType = ViewTypeOf(FView);
  if (S.ToolbarStyle) info.ItemOptions |= ioToolbarStyle;
  if (S.Split) info.ItemOptions |= ioCombo;
  if (FItem->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  if (S.Submenu) info.ItemOptions |= ioSubmenuItem;
  if (ApplicationIsActive()) info.ItemOptions |= ioAppActive;
  // While the view is being customized, disabled items are shown as enabled. HoverKindOf below
  // reads this value, so it has to be set first.
  info.Enabled = FItem->Enabled() || customizing;
  info.Pushed = IsPushed;
  info.Selected = FItem->Checked();
  info.ImageShown = S.ImageShown;
  info.ImageWidth = S.Image.cx;
  info.ImageHeight = S.Image.cy;
  info.HoverKind = HoverKindOf(IsHoverItem, info.Enabled, FView && FView->MouseOverSelected());
  const bool openSubmenu = FView && (FView->State() & vsModal) && FView->OpenViewer();
  // A toolbar item looks like the parent of an open popup when it is pressed and either has a
  // submenu or its view is modal with a viewer open. For a split button the arrow half must be the
  // pressed one.
  info.IsPopupParent = S.ToolbarStyle && (openSubmenu || S.Submenu) && (S.Split ? S.ArrowPushed : IsPushed);
  info.IsVertical = S.Vertical && !S.Split;
  info.PopupMargin = ImageColumnWidth(this);
  S.Layout = EffectiveItemLayout(ItemLayout(), (opts & tboImageAboveCaption) != 0, S.Vertical);
}

// The font, the caption's colour, the caption and its size.
void TTBTItemViewer::MeasurePaintCaption(TCanvas* Canvas, TPaintState& S) {
  // The order decides who wins: the view's font, then the theme's colour, then the item's own
  // adjustments. The final colour is kept in CaptionColor because later measuring selects and
  // adjusts the font again.
  if (FView) SelectViewFont(FView, Canvas, FItem);
  Canvas->Font()->SetColor(S.Theme->GetItemTextColor(S.Info));
  S.StateFlags = ItemStateFlags(S.Info);
  DoAdjustFont(Canvas->Font(), S.StateFlags);
  S.CaptionColor = Canvas->Font()->Color();
  S.Rotated = CaptionRotated();
  S.CaptionShown = CaptionShown();
  S.Flags = GetTextFlags();
  // DrawText honours DT_VCENTER only together with DT_SINGLELINE. Upright button captions may have
  // several lines, so their rectangle is centred by hand in PaintButtonCaption.
  if (S.Rotated || !S.ToolbarStyle) S.Flags |= DT_SINGLELINE;
  if (S.CaptionShown) {
    S.Caption = GetCaptionText();
    S.CaptionSize = GetTextSize(Canvas, S.Caption, S.Flags, S.Rotated, S.StateFlags);
  }
}

// A button: the split half or the drop-down arrow, and the content area
// inside the frame.
void TTBTItemViewer::PaintButtonFace(TCanvas* Canvas, TPaintState& S) {
  TTBTTheme* theme = S.Theme;
  const TTBItemOptions opts = FItem->EffectiveOptions();
  const RECT& whole = S.Whole;
  const bool arrowed = S.Submenu && (S.Split || (opts & tboDropdownArrow));
  RECT arrow{0, 0, 0, 0};
  if (arrowed) {
    const int daw = theme->DropdownArrowWidth(), dam = theme->DropdownArrowMargin();
    const bool glyphTopChosen =
        ItemLayout() == tbtlGlyphTop || (ItemLayout() == tbtlAuto && (opts & tboImageAboveCaption));
    if (S.Split) {
      S.Info.ComboPart = cpSplitLeft;
      arrow = RECT{whole.right - theme->SplitBtnArrowWidth(), whole.top, whole.right, whole.bottom};
      // The main half of a split button ends where the arrow half begins, and caption and image
      // are later placed in what remains.
      S.Content.right = arrow.left;
    } else if (glyphTopChosen && S.Image.cx > 0 && !S.Rotated && S.CaptionSize.cx > 0) {
      // The arrow stands directly to the right of the image, above the caption, and the pair is
      // centred. With a 60 wide button, an 8 wide arrow and a 16 wide image the arrow covers 36 to
      // 44; PaintImageOrCheck shifts the image 3 pixels left, to 19 to 35.
      S.ArrowUnderImage = true;
      RECT inner = whole;
      InflateRect(&inner, -2, -2);
      const int top = (inner.top + inner.bottom - S.Image.cy - S.CaptionSize.cy - 2) / 2;
      const int right = (whole.left + whole.right + daw + S.Image.cx + 4) / 2;
      arrow = RECT{right - daw, top, right, top + S.Image.cy};
    } else if (S.Vertical) {
      arrow = RECT{whole.left, whole.bottom - daw - dam, whole.right, whole.bottom - dam};
    } else {
      arrow = RECT{whole.right - daw - dam, whole.top, whole.right - dam, whole.bottom};
    }
    if (!S.Split) S.Info.ComboPart = cpCombo;
  }
  if (S.Split) {
    theme->PaintButton(Canvas, S.Content, S.Info);
    // The arrow half gets its own copy of the state: its own pressed flag, and no checked look,
    // which stays with the main half.
    TTBTItemInfo right = S.Info;
    right.Pushed = S.ArrowPushed;
    right.Selected = false;
    right.ComboPart = cpSplitRight;
    theme->PaintButton(Canvas, arrow, right);
  } else {
    theme->PaintButton(Canvas, whole, S.Info);
    if (arrowed) {
      theme->PaintDropDownArrow(Canvas, arrow, S.Info);
      // An arrow at the edge takes its width from the content, so the caption is centred in the
      // rest. An arrow beside the image takes nothing, as the caption lies below it.
      if (!S.ArrowUnderImage) (S.Vertical ? S.Content.bottom : S.Content.right) -= theme->DropdownArrowWidth();
    }
  }
  // Done after the theme has painted, because for a split button Content was also the rectangle of
  // the main half.
  InflateRect(&S.Content, -2, -2);
}

// A menu line and the content area inside its margins.
void TTBTItemViewer::PaintMenuLine(TCanvas* Canvas, TPaintState& S) {
  TTBTItemInfo menuInfo = S.Info;
  S.Theme->PaintMenuItem(Canvas, S.Whole, menuInfo);
  // From here on Content excludes the theme's margins; captions, image and check mark are all
  // measured from it.
  TTBTMargins m{};
  S.Theme->GetMargins(GetItemMarginID(), m);
  S.Content = RECT{S.Whole.left + m.LeftWidth, S.Whole.top + m.TopHeight, S.Whole.right - m.RightWidth,
                   S.Whole.bottom - m.BottomHeight};
}

// A text's rectangle places it but does not clip it: the glyphs drawn
// can reach a few pixels past the extent the font reports (Wine draws
// "Bytes per row..." 3 pixels wider than it measures it), and a
// rectangle exactly that wide would cut off the last letters. The item's
// own bounds still clip.
void TTBTItemViewer::PaintItemText(TCanvas* Canvas, const TPaintState& S, RECT R, const String& Text, UINT Format,
                                   bool Turned) {
  // GetTextSize may have adjusted the font again since the colour was chosen, so it is set anew
  // for each text.
  Canvas->Font()->SetColor(S.CaptionColor);
  bool paintDefault = true;
  // The hook may move R, which is this method's own copy, or clear paintDefault to suppress the
  // theme's caption.
  PaintCaptionHook(Canvas, S.Whole, R, Turned, paintDefault);
  if (paintDefault) S.Theme->PaintCaption(Canvas, R, S.Info, Text, Format | DT_NOCLIP, Turned);
}

void TTBTItemViewer::PaintButtonCaption(TCanvas* Canvas, const TPaintState& S) {
  if (!S.CaptionShown) return;
  UINT format = S.Flags | DT_CENTER | DT_VCENTER;
  RECT area = S.Content;
  if (S.ImageShown) {
    if (S.Layout == tbtlGlyphLeft) {
      // The caption is centred in the space right of the image, not in the whole button. With
      // Content from 2 to 78 and a 16 wide image the area starts at 21, and a 30 wide caption
      // starts at 34.
      area.left += S.Image.cx + 3;
      format &= ~static_cast<UINT>(DT_CENTER);
    } else {
      area.top += S.Image.cy + 1 + (S.Rotated ? 3 : 0);
      format &= ~static_cast<UINT>(DT_VCENTER);
    }
  }
  PaintItemText(Canvas, S, CentredIn(area, S.CaptionSize), S.Caption, format, S.Rotated);
}

// The caption and the shortcut of a menu line.
void TTBTItemViewer::PaintMenuCaptions(TCanvas* Canvas, const TPaintState& S) {
  TTBTMargins m{};
  S.Theme->GetMargins(GetItemMarginID(), m);
  const int leading = ExternalLeadingOf(Canvas);
  const RECT& content = S.Content;
  // Places a text at full content height, moved down by the font's external leading. When the free
  // height equals the theme's bottom margin exactly, the bottom rises by one pixel: content 17,
  // text 13, leading 0 and margin 4 give a 16 high rectangle.
  auto line = [&](int left, int width, int textHeight) {
    RECT r{left, content.top, left + width, content.bottom};
    if (content.bottom - content.top - textHeight - leading == m.BottomHeight) --r.bottom;
    r.top += leading;
    return r;
  };
  const UINT format = S.Flags | DT_VCENTER;
  if (S.CaptionShown) {
    const SIZE size = GetTextSize(Canvas, S.Caption, format, false, S.StateFlags);
    const int left =
        content.left + S.Theme->MenuImageTextSpace() + S.Info.PopupMargin + S.Theme->MenuLeftCaptionMargin();
    PaintItemText(Canvas, S, line(left, size.cx, size.cy), S.Caption, format, false);
  }
  const String shortCut = FItem->GetShortCutText();
  if (!shortCut.empty()) {
    const SIZE size = GetTextSize(Canvas, shortCut, format, false, S.StateFlags);
    // Shortcuts are right-aligned and leave a square as wide as the content is high free at the
    // right edge: with content from 0 to 200 and a height of 18 the text ends at 182.
    const int right = content.right - (content.bottom - content.top);
    PaintItemText(Canvas, S, line(right - size.cx, size.cx, size.cy), shortCut, format, false);
  }
}

// The image, or the check mark of a checked menu line.
void TTBTItemViewer::PaintImageOrCheck(TCanvas* Canvas, const TPaintState& S) {
  // A menu line with an image shows no separate check mark, since the image takes its place. A
  // checked toolbar item without an image gets nothing here either.
  if (!S.ImageShown && (S.ToolbarStyle || !FItem->Checked())) return;
  RECT area = S.Content;
  if (S.ToolbarStyle) {
    if (S.ArrowUnderImage) OffsetRect(&area, -(S.Theme->DropdownArrowWidth() - 1) / 2, 0);
    if (S.Layout == tbtlGlyphLeft) {
      // Two pixels wider than the image, so centring leaves one on each side.
      area.right = area.left + S.Image.cx + 2;
    } else {
      // Image, a 2 pixel gap and caption are centred as one block. With Content from 2 to 42, an
      // image 16 high and a caption 13 high, the image covers 6 to 22.
      area.top = (area.top + area.bottom - S.Image.cy - S.CaptionSize.cy - 2) / 2;
      area.bottom = area.top + S.Image.cy;
    }
  } else {
    // Image and check mark share a square at the left end of the line, as wide as the content is
    // high.
    area.right = area.left + (area.bottom - area.top);
  }
  if (S.ImageShown) {
    DrawItemImage(Canvas, CentredIn(area, S.Image), S.Info);
  } else {
    TTBTItemInfo mark = S.Info;
    if (FItem->RadioItem()) mark.ItemOptions |= ioRadio;
    S.Theme->PaintCheckMark(Canvas, area, mark);
  }
}

void TTBTSeparatorItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool IsPushed, bool) {
  auto* sep = dynamic_cast<TTBTSeparatorItem*>(FItem);
  // A size of 0 hides the separator: CalcSize reserves no room for it and nothing is drawn here.
  if ((sep && sep->Size() == 0) || !ActiveTheme) return;
  const bool toolbarStyle = IsToolbarStyle();
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  auto* plain = dynamic_cast<TTBSeparatorItem*>(FItem);
  TTBTItemInfo info{};
  info.ViewType = ViewTypeOf(FView);
  if (toolbarStyle) info.ItemOptions |= ioToolbarStyle;
  if (FItem->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  // The theme learns that a separator is blank through Enabled; the item info has no use for a
  // real enabled state here.
  info.Enabled = !(plain && plain->Blank());
  info.Pushed = IsPushed;
  info.IsVertical = vertical;
  if (!toolbarStyle) info.PopupMargin = ImageColumnWidth(this);
  const bool lineSep = (State & tbvsLineSep) != 0;
  const bool horizontal = SeparatorIsHorizontal(HasViewBits(info.ViewType, vtChevronPopup),
                                                FView && FView->IsPopup() && !toolbarStyle, vertical, lineSep);
  ActiveTheme->PaintSeparator(Canvas, ClientAreaRect, info, horizontal, lineSep);
}
