#pragma once
// The built-in theme "Zudadez2": a flat, light look of its own. Toolbars in a
// grey-to-white gradient, white popups, buttons lit by a two-part gradient
// in a blend of the highlight colour, single-pixel frames and embossed dot
// grips. Every colour derives from the system colours and is pushed away
// from its background until it contrasts enough.
#include "themes/TBTThemes.h"
// After windows.h (TBTThemes.h).
#include <commctrl.h>
#include "themes/TBTZudadez2Rules.h"

class TTBTZudadez2Theme : public TTBTTheme {
 public:
  explicit TTBTZudadez2Theme(const String& name);
  ~TTBTZudadez2Theme() override;

  POINT GetImageOffset(TCanvas* canvas, const TTBTItemInfo& itemInfo, TImageList* imageList) override;
  TColor GetItemColor(const TTBTItemInfo& itemInfo) override;
  TColor GetItemTextColor(const TTBTItemInfo& itemInfo) override;
  TColor GetItemImageBackground(const TTBTItemInfo& itemInfo) override;
  void GetMargins(int marginId, TTBTMargins& margins) override;
  int GetPopupShadowType() override;
  void GetViewBorder(int viewType, POINT& border) override;
  TColor GetViewColor(int viewType) override;
  void GetViewMargins(int viewType, TTBTMargins& margins) override;
  void PaintBackgnd(TCanvas* canvas, const RECT& dockRect, const RECT& rect, const RECT& clipRect, TColor color,
                    bool transparent, int viewType) override;
  void PaintButton(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) override;
  void PaintCaption(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo, const String& caption,
                    UINT format, bool rotated) override;
  void PaintCheckMark(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo) override;
  void PaintChevron(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo) override;
  void PaintEditFrame(TCanvas* canvas, const RECT& rect, TTBTItemInfo& itemInfo,
                      const TTBTEditInfo& editInfo) override;
  void PaintEditButton(TCanvas* canvas, const RECT& rect, TTBTItemInfo& itemInfo,
                       TTBTEditBtnInfo buttonInfo) override;
  void PaintDock(TCanvas* canvas, const RECT& clientRect, const RECT& dockRect, int dockPosition) override;
  void PaintDockPanelNCArea(TCanvas* canvas, RECT rect, const TTBTDockPanelInfo& dockPanelInfo) override;
  void PaintDropDownArrow(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) override;
  void PaintFloatingBorder(TCanvas* canvas, const RECT& rect, const TTBTWindowInfo& windowInfo) override;
  void PaintFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) override;
  void PaintImage(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo, TImageList* imageList,
                  int imageIndex) override;
  void PaintMDIButton(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo, UINT buttonKind) override;
  void PaintMenuItem(TCanvas* canvas, const RECT& rect, TTBTItemInfo& itemInfo) override;
  void PaintMenuItemFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) override;
  void PaintPageScrollButton(TCanvas* canvas, const RECT& rect, int buttonType, bool hot) override;
  void PaintPopupNCArea(TCanvas* canvas, RECT rect, const TTBTPopupInfo& popupInfo) override;
  void PaintSeparator(TCanvas* canvas, RECT rect, TTBTItemInfo itemInfo, bool horizontal,
                      bool lineSeparator) override;
  void PaintToolbarNCArea(TCanvas* canvas, RECT rect, const TTBTToolbarInfo& toolbarInfo) override;
  void PaintFrameControl(TCanvas* canvas, RECT rect, int kind, int state, void* params) override;
  void PaintStatusBar(TCanvas* canvas, RECT rect, int part) override;
  int GetIntegerMetrics(int index) override;
  bool GetBooleanMetrics(int index) override;

  // Recomputes the unit colours and this instance's colour set (at creation
  // and on MSG_SYSCHANGE phase 2).
  virtual void RefreshColors();
  void Dispatch(TMessage& message) override;

  const TZudadez2Colors& Colors() const { return colors_; }
  // Part (zpFill, zpText, zpFrame) of the colour a button is painted in.
  TColor ButtonStateColor(const TTBTItemInfo& itemInfo, int part) const;
  // The same for items in general (popup menu items have their own states).
  TColor ItemStateColor(const TTBTItemInfo& itemInfo, int part) const;

 private:
  void PaintGripDot(TCanvas* canvas, int x, int y);
  TZudadez2Colors colors_{};
};

// Unit colours shared by all instances (renewed by every RefreshColors).
extern TColor GradientDarkColor, GradientLightColor, GripFaceColor, GripShadeColor, GripLightColor, EdgeShadowColor;
// The four MDI glyphs (close, maximise, minimise, restore) from "TBTGLYPHS";
// loaded while an instance exists, else nullptr.
HIMAGELIST Zudadez2GlyphImages();
// Glyph Index as a 16 x 16 monochrome bitmap, its pixels set where the glyph
// is (nullptr without the list); the caller deletes it.
HBITMAP CreateZudadez2GlyphBitmap(int index);
int Zudadez2ThemeInstanceCount();

// The two-part gradient across R: from B to A over the first half, then from
// beyond A back to A. Vertical changes colour from row to row.
void FillSplitGradient(HDC dc, const RECT& r, TColor a, TColor b, bool vertical);
// Eight rows of a glyph (bit 7 of each the leftmost pixel) copied at (X, Y),
// W x H, its set pixels in Color.
void BlitGlyphRows(HDC dc, int x, int y, int width, int height, const uint8_t* rows, TColor color);
// The small close cross (8 x 7) centred in R.
void DrawCloseCross(TCanvas* canvas, const RECT& r, TColor color);

extern const uint8_t Zudadez2CloseCross[8], Zudadez2HorzChevron[8], Zudadez2VertChevron[8];

// Counted: starts the themed layer and registers "Zudadez2" once.
void TBTZudadez2ThemeStartup();
void TBTZudadez2ThemeShutdown();
