#pragma once
// The built-in theme "Default": the framework painted the way the system
// paints its own toolbars, menus and windows, with system colours and classic
// 3D edges, or with the visual-styles API while the theme manager says visual
// styles are active (decided afresh at every call).
#include "themes/TBTThemes.h"

class TTBTDefaultTheme : public TTBTTheme {
 public:
  explicit TTBTDefaultTheme(const String& name);
  ~TTBTDefaultTheme() override;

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

  // Recomputes the four colours (on MSG_SYSCHANGE phase 2).
  virtual void RefreshColors();
  void Dispatch(TMessage& message) override;

  TColor ToolbarFaceColor() const { return toolbarColor_; }
  TColor DockPanelColor() const { return dockPanelColor_; }
  TColor StatusBarColor() const { return statusBarColor_; }

 private:
  TColor toolbarColor_ = clBtnFace;
  TColor toolbarTextColor_ = clBtnText;
  TColor dockPanelColor_ = clBtnFace;
  TColor statusBarColor_ = clBtnFace;
};

// The small caption font current at start-up (never refreshed).
TFont* ThemeCaptionFont();
// The close cross of dock panels (7 x 6) centred in R in clBtnText.
void DrawCloseGlyph(TCanvas* canvas, const RECT& r);

// Glyph patterns: eight rows, bit 7 of each low byte the leftmost pixel.
extern const uint16_t CloseCrossPattern[8];         // 7 x 6
extern const uint16_t ToolbarCloseCrossPattern[8];  // 7 x 7
extern const uint16_t HorzChevronPattern[8];        // 8 x 5
extern const uint16_t VertChevronPattern[8];        // 5 x 8

// Counted start-up and shut-down of the unit: ThemeCaptionFont.
void TBTDefaultThemeStartup();
void TBTDefaultThemeShutdown();
