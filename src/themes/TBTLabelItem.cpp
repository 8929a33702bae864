// The label item: its size and its painting through the theme.
#include "themes/TBTLabelItem.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBView.h"

// Shows a caption that cannot be selected, in toolbars and menus. The item holds the text, margin,
// orientation and font settings, and its changes are announced through Change(true). The viewer
// reads those values back: CalcSize measures the caption and Paint draws it with the active theme.
// Both select the view's font, run DoAdjustFont and only then select the objects into the DC, so
// the measured and the drawn text use the same font settings.
TTBTLabelItem::TTBTLabelItem(TComponent* AOwner) : TTBCustomItem(AOwner), FFontSettings(new TFontSettings) {
  // The settings object belongs to the item and is deleted with it, so capturing this is sound as
  // long as nobody else keeps the object.
  FFontSettings->OnChange = [this](TObject*) { Change(true); };
  SetOptions(tboNoAutoHint);
  FItemStyle = static_cast<TTBItemStyle>((FItemStyle & ~tbisSelectable) | tbisClicksTransparent | tbisStretch);
}

TTBTLabelItem::~TTBTLabelItem() { delete FFontSettings; }

void TTBTLabelItem::SetCaption(const String& Value) {
  FCaption = Value;
  Change(true);
}

void TTBTLabelItem::SetMargin(int Value) {
  FMargin = Value;
  Change(true);
}

void TTBTLabelItem::SetOrientation(TTBTLabelOrientation Value) {
  FOrientation = Value;
  Change(true);
}

void TTBTLabelItem::SetShowAccelChar(bool Value) {
  FShowAccelChar = Value;
  Change(true);
}

TTBItemViewerClass TTBTLabelItem::GetItemViewerClass(TTBView*) { return ItemViewerClassOf<TTBTLabelItemViewer>(); }

// ---------------------------------------------------------------------------
// The viewer.

TTBTLabelItem* TTBTLabelItemViewer::LabelItem() const { return dynamic_cast<TTBTLabelItem*>(FItem); }

// "Open\tCtrl+O" gives "Open". An item of another class falls back on the framework's caption.
String TTBTLabelItemViewer::GetCaptionText() {
  TTBTLabelItem* item = LabelItem();
  const String s = item ? item->Caption() : FItem->Caption();
  const size_t tab = s.find(L'\t');
  return tab == String::npos ? s : s.substr(0, tab);
}

bool TTBTLabelItemViewer::IsToolbarSize() { return TTBItemViewer::IsToolbarSize() || IsToolboxView(FView); }

bool TTBTLabelItemViewer::IsToolbarStyle() { return TTBItemViewer::IsToolbarStyle() || IsToolboxView(FView); }

// A fixed orientation wins over the view's. With tbtoAuto only a vertical view turns the label,
// and a missing view counts as horizontal.
bool TTBTLabelItemViewer::IsHorizontal() {
  TTBTLabelItem* item = LabelItem();
  const TTBTLabelOrientation o = item ? item->Orientation() : tbtoAuto;
  if (o == tbtoHorizontal) return true;
  if (o == tbtoVertical) return false;
  return !(FView && FView->Orientation() == tbvoVertical);
}

void TTBTLabelItemViewer::DoAdjustFont(TFont* Font, int StateFlags) {
  TTBTLabelItem* item = LabelItem();
  if (!item) return;
  item->FontSettings()->Apply(Font);
  if (item->OnAdjustFont) item->OnAdjustFont(item, this, Font, StateFlags);
}

void TTBTLabelItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  TTBTLabelItem* item = LabelItem();
  if (FView) SelectViewFont(FView, Canvas, FItem);
  DoAdjustFont(Canvas->Font(), 0);
  // The GDI calls below measure with the font selected in the DC, so every font change has to come
  // before this.
  Canvas->SelectObjects();
  HDC dc = Canvas->Handle();
  String s = GetCaptionText();
  if (s.empty()) s = L"0";  // an empty label keeps the size of a digit
  const bool accel = item && item->ShowAccelChar();
  const int textWidth = GetTextExtentX(dc, accel ? StripAccelChars(s) : s);
  const int margin = item ? item->Margin() : 0;
  if (IsToolbarStyle()) {
    AWidth = AHeight = margin;
    if (IsHorizontal()) {
      AHeight += GetTextHeight(dc);
      AWidth += textWidth;
    } else {
      // The text width was taken with the straight font and becomes the height here. The guards
      // end in reverse order, so the turned font is deselected before it is deleted.
      const TOwnedFont rotated(CreateRotatedFont(dc));
      const TSelectedObject selected(dc, rotated);
      AWidth += GetTextHeight(dc);
      AHeight += textWidth;
    }
  } else {
    AHeight = GetTextHeight(dc);
    AWidth = textWidth;
  }
  // With margin 2 and a text 40 wide, a horizontal toolbar label gets 2 + 40 + 4 + 1 = 47, a menu
  // label 45.
  AWidth = std::max(AWidth, 6) + 2 * margin + 1;
  AHeight = std::max(AHeight, 6) + 2 * margin + 1;
}

bool TTBTLabelItemViewer::GetGlyphMetrics(HDC DC, wchar_t Ch, TEXTMETRICW& Metrics, GLYPHMETRICS& Glyph) {
  // FIXED stores the fraction first, so {0, 1} is 1.0. GetGlyphOutlineW needs a matrix even when
  // only metrics are wanted.
  static constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  if (!GetTextMetricsW(DC, &Metrics)) return false;
  return GetGlyphOutlineW(DC, Ch, GGO_METRICS, &Glyph, 0, nullptr, &kIdentity) != GDI_ERROR;
}

void TTBTLabelItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
                                bool UseDisabledShadow) {
  TTBTTheme* theme = ActiveTheme;
  if (!theme) {
    TTBItemViewer::Paint(Canvas, ClientAreaRect, IsHoverItem, IsPushed, UseDisabledShadow);
    return;
  }
  TTBTLabelItem* item = LabelItem();
  TTBTItemInfo info{};
  info.ViewType = ViewTypeOf(FView);
  // Set in menus as well, so the theme is always asked for toolbar colours here.
  info.ItemOptions = ioToolbarStyle;
  if (FItem->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  // While the view is being customized, a disabled label is drawn as enabled.
  info.Enabled = FItem->Enabled() || (FView && FView->Customizing());
  const bool rotated = !IsHorizontal();

  if (FView) SelectViewFont(FView, Canvas, FItem);
  // The theme's colour goes in first so that the font settings or OnAdjustFont can replace it.
  Canvas->Font()->SetColor(theme->GetItemTextColor(info));
  DoAdjustFont(Canvas->Font(), info.Enabled ? 0 : isfDisabled);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->SelectObjects();
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (item && !item->ShowAccelChar()) format |= DT_NOPREFIX;
  const String s = GetCaptionText();
  RECT r = ClientAreaRect;
  if (s.size() == 1) {
    // One character is centred by its glyph, not by the line's height. A
    // font that cannot say (a raster font) keeps the line centring: painting
    // never fails.
    TEXTMETRICW tm{};
    GLYPHMETRICS gm{};
    if (GetGlyphMetrics(Canvas->Handle(), s[0], tm, gm)) {
      // In a rectangle from 0 to 20, with internal leading 3 and a glyph 8 high, the top becomes 0
      // - 3 + 12 / 2 = 3. DT_VCENTER must go, or the line would be centred again from the moved
      // top.
      r.top = r.top - tm.tmInternalLeading + (r.bottom - r.top - static_cast<int>(gm.gmBlackBoxY)) / 2;
      format &= ~DT_VCENTER;
    }
  }
  theme->PaintCaption(Canvas, r, info, s, format, rotated);
  // Leaves the caller's canvas with a solid brush instead of the clear one used for the text.
  Canvas->Brush()->SetStyle(bsSolid);
}
