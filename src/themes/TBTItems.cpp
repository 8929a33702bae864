// Themed items: font settings, the items and their popups, and what their
// viewers measure and answer (painting is in TBTItemPaint.cpp).
#include "themes/TBTItems.h"

#include <oleacc.h>

#include "gui/GdiGuards.h"
#include "themes/TBTDecisions.h"
#include "themes/TBTLayout.h"
#include "themes/TBTPopups.h"
#include "toolbar/TBCommonWin.h"

// ---------------------------------------------------------------------------
// Font settings.

namespace {

// Forces a style bit on or off, or leaves it.
TFontStyles ApplyTriState(TFontStyles style, TFontStyle bit, TTriState state) {
  if (state == tsTrue) return style | bit;
  if (state == tsFalse) return style & ~static_cast<TFontStyles>(bit);
  return style;
}

BYTE ApplyTriState(BYTE value, TTriState state) {
  if (state == tsTrue) return 1;
  if (state == tsFalse) return 0;
  return value;
}

}  // namespace

void TFontSettings::Apply(TFont* Font) const {
  // 100, clNone and an empty name each mean "leave as it is". The size is scaled from the font's
  // current size, so a second call on the same font scales it again; for an item in a view,
  // GetTextSize selects the view's font anew before each adjustment.
  if (FSize != 100) Font->SetSize(ScaledFontSize(Font->Size(), FSize));
  if (FColor != clNone) Font->SetColor(FColor);
  if (!FName.empty()) Font->SetName(FName);
  TFontStyles style = Font->Style();
  style = ApplyTriState(style, fsBold, FBold);
  style = ApplyTriState(style, fsItalic, FItalic);
  style = ApplyTriState(style, fsUnderline, FUnderline);
  style = ApplyTriState(style, fsStrikeOut, FStrikeOut);
  Font->SetStyle(style);
}

void TFontSettings::Apply(LOGFONTW& LF, TColor& FontColor) const {
  if (FSize != 100) LF.lfHeight = ScaledFontSize(LF.lfHeight, FSize);
  if (FColor != clNone) FontColor = FColor;
  // Copies at most LF_FACESIZE - 1 characters and ends the name with a null, so a longer name is
  // cut.
  if (!FName.empty()) lstrcpynW(LF.lfFaceName, FName.c_str(), LF_FACESIZE);
  // Only an explicit true or false touches the weight; otherwise a weight such as semibold
  // survives.
  if (FBold == tsTrue) LF.lfWeight = FW_BOLD;
  if (FBold == tsFalse) LF.lfWeight = FW_NORMAL;
  LF.lfItalic = ApplyTriState(LF.lfItalic, FItalic);
  LF.lfUnderline = ApplyTriState(LF.lfUnderline, FUnderline);
  LF.lfStrikeOut = ApplyTriState(LF.lfStrikeOut, FStrikeOut);
}

// Src is only read, and the caller owns the new font. FontColor goes in as the current colour and
// changes only when a colour is set here.
TOwnedFont TFontSettings::CreateTransformedFont(HFONT Src, TColor& FontColor) const {
  LOGFONTW lf{};
  GetObjectW(Src, sizeof lf, &lf);
  Apply(lf, FontColor);
  return TOwnedFont(CreateFontIndirectW(&lf));
}

bool TFontSettings::SameAs(const TFontSettings& o) const {
  return FBold == o.FBold && FItalic == o.FItalic && FUnderline == o.FUnderline && FStrikeOut == o.FStrikeOut &&
         FSize == o.FSize && FColor == o.FColor && FName == o.FName;
}

void TFontSettings::Assign(const TFontSettings& Src) {
  // Equal settings return early so that OnChange does not fire for nothing. OnChange itself is not
  // copied, so each object goes on notifying its own owner.
  if (&Src == this || SameAs(Src)) return;
  FBold = Src.FBold;
  FItalic = Src.FItalic;
  FUnderline = Src.FUnderline;
  FStrikeOut = Src.FStrikeOut;
  FSize = Src.FSize;
  FColor = Src.FColor;
  FName = Src.FName;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// Items.

TTBTCustomItem::TTBTCustomItem(TComponent* AOwner) : TTBCustomItem(AOwner), FFontSettings(new TFontSettings) {
  // The callback holds a bare pointer to the item. That works because the item owns the settings
  // and deletes them in its destructor.
  FFontSettings->OnChange = [this](TObject*) { Change(true); };
}

TTBTCustomItem::~TTBTCustomItem() { delete FFontSettings; }

// The setters return early on an equal value, so Change is called only when something really
// differs.
void TTBTCustomItem::SetLayout(TTBTItemLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Change(true);
}

void TTBTCustomItem::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  Change(true);
}

void TTBTCustomItem::SetMinWidth(int Value) {
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  Change(true);
}

void TTBTCustomItem::SetStretch(bool Value) {
  if (Value == Stretch()) return;
  // The setting is a bit of FItemStyle rather than a field of its own, so the other style bits
  // must be carried over.
  FItemStyle = static_cast<TTBItemStyle>(Value ? (FItemStyle | tbisStretch) : (FItemStyle & ~tbisStretch));
  Change(true);
}

TTBPopupWindow* TTBTCustomItem::CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer,
                                            bool PositionAsSubmenu, bool SelectFirstItem, bool Customizing,
                                            TPoint APopupPoint, TTBPopupAlignment Alignment) {
  // FAlwaysSelectFirst can add the selection of the first item but cannot cancel one the caller
  // asked for.
  return TTBCustomItem::CreatePopup(ParentView, ParentViewer, PositionAsSubmenu,
                                    FAlwaysSelectFirst || SelectFirstItem, Customizing, APopupPoint, Alignment);
}

TTBItemViewerClass TTBTCustomItem::GetItemViewerClass(TTBView*) { return ItemViewerClassOf<TTBTItemViewer>(); }

TTBPopupWindowClass TTBTCustomItem::GetPopupWindowClass() { return PopupWindowClassOf<TTBTPopupWindow>(); }

void TTBTCustomItem::GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                                      TTBPopupPositionRec& PopupPositionRec) {
  ThemedPopupPosition(this, ParentView, PopupWindow, PopupPositionRec, true);
}

TTBTSubmenuItem::TTBTSubmenuItem(TComponent* AOwner) : TTBTCustomItem(AOwner) {
  // With tbisSubmenu and no tbisCombo the viewer's IsPtInButtonPart answers false for the whole
  // item; SetDropdownCombo is what gives it a separate button part.
  FItemStyle |= tbisSubmenu | tbisSubitemsEditable;
}

void TTBTSubmenuItem::SetDropdownCombo(bool Value) {
  if (Value == DropdownCombo()) return;
  FItemStyle = static_cast<TTBItemStyle>(Value ? (FItemStyle | tbisCombo) : (FItemStyle & ~tbisCombo));
  Change(true);
}

void TTBTSeparatorItem::SetSize(int Value) {
  // Negative sizes are folded into -1, which CalcSize reads as "use the theme's size". Setting -5
  // on a separator that already has -1 therefore changes nothing.
  if (Value < -1) Value = -1;
  if (Value == FSize) return;
  FSize = Value;
  Change(true);
}

TTBItemViewerClass TTBTSeparatorItem::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBTSeparatorItemViewer>();
}

// ---------------------------------------------------------------------------
// Shared measures.

namespace {

// The text metrics of a view's font, from one memory DC kept for it (fonts
// are cached by the view, so nothing is created per item).
TEXTMETRICW ViewFontMetrics(TTBView* view) {
  static const TMemoryDC dc;
  TEXTMETRICW tm{};
  TFont* f = view ? view->GetFont() : nullptr;
  // Without a view or a font the stock GUI font is measured. The selection is undone on return, so
  // the kept DC does not hold on to a view's font.
  const TSelectedObject selected(dc, f ? f->Handle() : GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetricsW(dc, &tm);
  return tm;
}

TTBTTheme* Theme() { return ActiveTheme; }

// Text sizes of a viewer's item in its adjusted font, for the portable sizes.
class TViewerText : public TTextMeasurer {
 public:
  // Borrows viewer and canvas for the length of one CalcSize call. TextSize goes through the
  // viewer, which leaves the item's adjusted font on the canvas when the text is not empty; the
  // other two methods measure whatever font the canvas holds at that moment.
  TViewerText(TTBTItemViewer* viewer, TCanvas* canvas, int stateFlags)
      : viewer_(viewer), canvas_(canvas), stateFlags_(stateFlags) {}
  SIZE TextSize(const String& text, uint32_t flags, bool rotated) override {
    return viewer_->GetTextSize(canvas_, text, flags, rotated, stateFlags_);
  }
  int TextWidthNoAccel(const String& text) override {
    canvas_->SelectObjects();
    return GetTextWidth(canvas_->Handle(), text, true);
  }
  int ExternalLeading() override {
    canvas_->SelectObjects();
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas_->Handle(), &tm);
    return tm.tmExternalLeading;
  }

 private:
  TTBTItemViewer* viewer_;
  TCanvas* canvas_;
  int stateFlags_;
};

}  // namespace

bool IsToolboxView(TTBView* View) { return HasViewBits(ViewTypeOf(View), vtPopupClass | 4); }

// The image size comes from the viewer if it is a themed item viewer, else from the image list,
// else it is 16 x 16. Lines without an image thus still get a column. Without a theme the margins
// count as zero.
int ImageColumnWidth(TTBItemViewer* Viewer) {
  SIZE image{0, 0};
  if (auto* t = dynamic_cast<TTBTItemViewer*>(Viewer)) image = t->GetImageSize();
  if (image.cx <= 0 || image.cy <= 0) {
    TImageList* list = Viewer->GetImageList();
    image = list ? SIZE{list->Width(), list->Height()} : SIZE{16, 16};
  }
  const TEXTMETRICW tm = ViewFontMetrics(Viewer->View());
  TTBTMargins margins{};
  if (TTBTTheme* theme = Theme()) theme->GetMargins(midMenuItem, margins);
  return ImageColumnWidth(image.cx, image.cy, tm.tmHeight, tm.tmExternalLeading, margins);
}

void PaintThemedImage(TCanvas* Canvas, const RECT& ARect, TImageList* ImageList, int ImageIndex, int Flags) {
  if (TTBTTheme* theme = Theme()) theme->PaintImage(Canvas, ARect, ThemedImageItemInfo(Flags), ImageList, ImageIndex);
}

// ---------------------------------------------------------------------------
// The item viewer.

TTBTItemViewer::TTBTItemViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel)
    : TTBItemViewer(AView, AItem, AGroupLevel) {}

// Items of other classes have no layout setting and count as automatic.
TTBTItemLayout TTBTItemViewer::ItemLayout() {
  auto* t = dynamic_cast<TTBTCustomItem*>(FItem);
  return t ? t->Layout() : tbtlAuto;
}

bool TTBTItemViewer::CaptionRotated() {
  return ItemCaptionRotated(FView && FView->Orientation() == tbvoVertical, IsToolbarStyle(), ItemLayout(),
                            (FItem->EffectiveOptions() & tboImageAboveCaption) != 0);
}

bool TTBTItemViewer::IsToolbarSize() { return TTBItemViewer::IsToolbarSize() || IsToolboxView(FView); }

// Items in a toolbox popup answer as toolbar items, which sends them down the button path in Paint
// and CalcSize and gives them the toolbar margins.
bool TTBTItemViewer::IsToolbarStyle() { return TTBItemViewer::IsToolbarStyle() || IsToolboxView(FView); }

int TTBTItemViewer::GetAccRole() {
  auto* t = dynamic_cast<TTBTCustomItem*>(FItem);
  if (t && t->ToolBoxPopup() && (FItem->ItemStyle() & tbisSubmenu)) return ROLE_SYSTEM_BUTTONDROPDOWNGRID;
  return TTBItemViewer::GetAccRole();
}

int TTBTItemViewer::GetItemMarginID() { return IsToolbarStyle() ? midToolbarItem : midMenuItem; }

// Does nothing by default, so PaintItemText goes on to paint the theme's caption in an unchanged
// rectangle.
void TTBTItemViewer::PaintCaptionHook(TCanvas*, const RECT&, RECT&, bool, bool&) {}

bool TTBTItemViewer::GetImageShown() {
  // Only a negative index counts as "no image" here. An index past the end of the list still
  // reserves room, and DrawItemImage then draws nothing.
  if (FItem->ImageIndex() < 0) return false;
  bool shown;
  switch (FItem->DisplayMode()) {
    case nbdmDefault:
    case nbdmImageAndText: shown = true; break;
    case nbdmTextOnlyInMenus: shown = IsToolbarStyle(); break;
    default: shown = false; break;
  }
  if (!shown) return false;
  const SIZE s = GetImageSize();
  return s.cx > 0 && s.cy > 0;
}

SIZE TTBTItemViewer::GetImageSize() {
  TImageList* list = GetImageList();
  return list ? SIZE{list->Width(), list->Height()} : SIZE{0, 0};
}

UINT TTBTItemViewer::GetTextFlags() {
  // Accelerator underlines are hidden only if the system's keyboard cues are off, the view uses
  // hidden accelerators and it is not showing them at the moment.
  if (!AreKeyboardCuesEnabled() && FView && (FView->Style() & vsUseHiddenAccels) && !(FView->State() & vsShowAccels))
    return DT_HIDEPREFIX;
  return 0;
}

void TTBTItemViewer::DoAdjustFont(TFont* Font, int StateFlags) {
  // Bold for the default item comes first, so the item's font settings can take it away again, and
  // the event handler has the last word.
  if (FItem->EffectiveOptions() & tboDefault) Font->SetStyle(Font->Style() | fsBold);
  if (auto* t = dynamic_cast<TTBTCustomItem*>(FItem)) {
    t->FontSettings()->Apply(Font);
    if (t->OnAdjustFont) t->OnAdjustFont(FItem, this, Font, StateFlags);
  }
}

// Changes the canvas font as a side effect: the view's font is selected again and then adjusted,
// so repeated measuring does not scale an already scaled font when there is a view.
SIZE TTBTItemViewer::GetTextSize(TCanvas* Canvas, const String& Text, UINT Flags, bool Rotated, int StateFlags) {
  if (Text.empty()) return SIZE{0, 0};
  if (FView) SelectViewFont(FView, Canvas, FItem);
  DoAdjustFont(Canvas->Font(), StateFlags);
  Canvas->SelectObjects();
  HDC dc = Canvas->Handle();
  if (Rotated) {
    // The selection is declared after the font and ends before it, so the font is out of the DC
    // when it is deleted.
    const TOwnedFont rotated(CreateRotatedFont(dc));
    const TSelectedObject selected(dc, rotated);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The axes are swapped for turned text: a caption 40 long in a font 13 high needs 13 x 40.
    return SIZE{tm.tmHeight, GetTextWidth(dc, Text, true)};
  }
  // DT_CALCRECT widens the one pixel rectangle to fit the longest line, as long as the flags do
  // not ask for word breaks.
  RECT r{0, 0, 1, 0};
  DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &r, Flags | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void TTBTItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  TTBTTheme* theme = Theme();
  if (!theme) {
    TTBItemViewer::CalcSize(Canvas, AWidth, AHeight);
    return;
  }
  SIZE image = GetImageSize();
  if (image.cx <= 0 || image.cy <= 0) image = SIZE{0, 0};
  const TTBItemOptions opts = FItem->EffectiveOptions();
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  // Everything the size depends on is collected here, and ThemedItemSize does the arithmetic,
  // asking back through TViewerText for text measures.
  TItemSizeInput in;
  in.ToolbarStyle = IsToolbarStyle();
  if (CaptionShown()) in.Caption = GetCaptionText();
  in.Rotated = CaptionRotated();
  // The same single-line rule as in MeasurePaintCaption; if the two differed, a caption would be
  // painted in another shape than the one measured.
  in.CaptionFlags = (in.Rotated || !in.ToolbarStyle) ? DT_SINGLELINE : 0;
  in.ImageShown = GetImageShown();
  in.ImageWidth = image.cx;
  in.ImageHeight = image.cy;
  in.EffectiveLayout = EffectiveItemLayout(ItemLayout(), (opts & tboImageAboveCaption) != 0, vertical);
  in.Wide = FWide;
  in.Submenu = (FItem->ItemStyle() & tbisSubmenu) != 0;
  in.SplitButton = (FItem->ItemStyle() & tbisCombo) != 0;
  in.DropdownArrow = (opts & tboDropdownArrow) != 0;
  in.VerticalView = vertical;
  if (!in.ToolbarStyle) {
    in.ShortCut = FItem->GetShortCutText();
    in.ImageColumnWidth = ImageColumnWidth(this);
  }
  if (auto* t = dynamic_cast<TTBTCustomItem*>(FItem)) {
    in.MinWidth = t->MinWidth();
    in.MinHeight = t->MinHeight();
  }
  // Only the disabled and checked states are passed on, so an OnAdjustFont handler that enlarges
  // the font for a hovered item does not enlarge the item.
  const int stateFlags = (FItem->Enabled() ? 0 : isfDisabled) | (FItem->Checked() ? isfSelected : 0);
  TViewerText text(this, Canvas, stateFlags);
  const SIZE s = ThemedItemSize(in, theme->ItemSizeMetrics(), text);
  AWidth = s.cx;
  AHeight = s.cy;
}

bool TTBTItemViewer::IsPtInButtonPart(int X, int Y) {
  const TTBItemStyle style = FItem->ItemStyle();
  // An item without a split is all button, or all submenu when it has one. For a split item X
  // counts from its left edge: with a width of 40 and an arrow of 11, X up to 28 is the button and
  // 29 onwards the arrow.
  if (!(style & tbisCombo)) return !(style & tbisSubmenu);
  const int arrow = IsToolbarStyle() ? (Theme() ? Theme()->SplitBtnArrowWidth() : 11) : GetSystemMetrics(SM_CXMENUCHECK);
  return X < RectWidth(FBoundsRect) - arrow;
}

void TTBTItemViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  // The inherited handling comes first. After it a disabled item, or a submenu item released
  // outside its button part, is not executed.
  TTBItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
  // Toolbox items are buttons the view never captures for.
  if (FItem->Enabled() && (!(FItem->ItemStyle() & tbisSubmenu) || IsPtInButtonPart(X, Y)) && FView &&
      FView->MouseOverSelected())
    Execute(true);
}

// ---------------------------------------------------------------------------
// Separators.

bool TTBTSeparatorItemViewer::IsToolbarSize() {
  return TTBSeparatorItemViewer::IsToolbarSize() || IsToolboxView(FView);
}

// The same toolbox rule as for TTBTItemViewer, so separators and the items around them agree on
// the style.
bool TTBTSeparatorItemViewer::IsToolbarStyle() {
  return TTBSeparatorItemViewer::IsToolbarStyle() || IsToolboxView(FView);
}

void TTBTSeparatorItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  auto* sep = dynamic_cast<TTBTSeparatorItem*>(FItem);
  const int size = sep ? sep->Size() : -1;
  const bool toolbarStyle = IsToolbarStyle();
  // An explicit size overrides the theme. A size of 6 gives 6 x 6 on a toolbar and 0 x 6 in a
  // menu, where a separator asks for no width of its own.
  if (size >= 0) {
    AWidth = toolbarStyle ? size : 0;
    AHeight = size;
    return;
  }
  TTBTTheme* theme = Theme();
  const int themed = theme ? (toolbarStyle ? theme->TlbrSeparatorSize() : theme->MenuSeparatorSize()) : -1;
  // Reached with -1 when there is no theme, or when the theme gives a negative size; both leave
  // the measure to the inherited separator.
  if (themed < 0) {
    TTBSeparatorItemViewer::CalcSize(Canvas, AWidth, AHeight);
    return;
  }
  AWidth = AHeight = themed;
}
