#pragma once
// The theme contract and its machinery. Every themed part describes its state
// in a record (TBTThemeTypes.h) and hands it to the active theme, which
// decides colours, borders, margins and shapes. Around it: the on-demand
// binding of the visual-styles library, the registry of theme classes by
// name, the theme manager that watches the system and tells its notifiees,
// the nexus that holds and switches the active theme, and the switcher
// component forms place.
#include <windows.h>
#include <uxtheme.h>

#include <functional>
#include <vector>

#include "gui/Controls.h"
#include "gui/Graphics.h"
#include "gui/MessageDispatch.h"
#include "themes/TBTLayout.h"
#include "themes/TBTThemeTypes.h"

// Messages of the themed layer, delivered through the object dispatch.
constexpr UINT MSG_QUERYVIEWTYPE = 1261;  // a themed window answers its view type
constexpr UINT MSG_QUERYCOLOR = 1262;     // a themed window puts its colour into WParam, 1 into Result
constexpr UINT MSG_SYSCHANGE = 1336;      // WParam 1 about to change, 2 change, 3 changed, 4/5 app (de)activated
constexpr UINT MSG_THEMECHANGE = 1338;    // the same phases; LParam 1 theme switch, 0 relayed system change

// ---------------------------------------------------------------------------
// The theme.

class TTBTTheme : public TObject, public TMessageHandler {
 public:
  explicit TTBTTheme(const String& name) : name_(name) {}
  const String& Name() const { return name_; }
  int32_t Tag = 0;

  virtual POINT GetImageOffset(TCanvas* canvas, const TTBTItemInfo& itemInfo, TImageList* imageList) = 0;
  virtual TColor GetItemColor(const TTBTItemInfo& itemInfo) = 0;
  virtual TColor GetItemTextColor(const TTBTItemInfo& itemInfo) = 0;
  virtual TColor GetItemImageBackground(const TTBTItemInfo& itemInfo) = 0;
  virtual void GetMargins(int marginId, TTBTMargins& margins) = 0;
  virtual int GetPopupShadowType() = 0;
  virtual void GetViewBorder(int viewType, POINT& border) = 0;
  virtual TColor GetViewColor(int viewType) = 0;
  virtual void GetViewMargins(int viewType, TTBTMargins& margins) = 0;
  virtual void PaintBackgnd(TCanvas* canvas, const RECT& dockRect, const RECT& rect, const RECT& clipRect,
                            TColor color, bool transparent, int viewType) = 0;
  virtual void PaintButton(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) = 0;
  virtual void PaintCaption(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo, const String& caption,
                            UINT format, bool rotated) = 0;
  virtual void PaintCheckMark(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo) = 0;
  virtual void PaintChevron(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo) = 0;
  virtual void PaintEditFrame(TCanvas* canvas, const RECT& rect, TTBTItemInfo& itemInfo,
                              const TTBTEditInfo& editInfo) = 0;
  virtual void PaintEditButton(TCanvas* canvas, const RECT& rect, TTBTItemInfo& itemInfo,
                               TTBTEditBtnInfo buttonInfo) = 0;
  virtual void PaintDock(TCanvas* canvas, const RECT& clientRect, const RECT& dockRect, int dockPosition) = 0;
  virtual void PaintDockPanelNCArea(TCanvas* canvas, RECT rect, const TTBTDockPanelInfo& dockPanelInfo) = 0;
  virtual void PaintDropDownArrow(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) = 0;
  virtual void PaintFloatingBorder(TCanvas* canvas, const RECT& rect, const TTBTWindowInfo& windowInfo) = 0;
  virtual void PaintFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) = 0;
  virtual void PaintImage(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo, TImageList* imageList,
                          int imageIndex) = 0;
  virtual void PaintMDIButton(TCanvas* canvas, RECT rect, const TTBTItemInfo& itemInfo, UINT buttonKind) = 0;
  virtual void PaintMenuItem(TCanvas* canvas, const RECT& rect, TTBTItemInfo& itemInfo) = 0;
  virtual void PaintMenuItemFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& itemInfo) = 0;
  virtual void PaintPageScrollButton(TCanvas* canvas, const RECT& rect, int buttonType, bool hot) = 0;
  virtual void PaintPopupNCArea(TCanvas* canvas, RECT rect, const TTBTPopupInfo& popupInfo) = 0;
  virtual void PaintSeparator(TCanvas* canvas, RECT rect, TTBTItemInfo itemInfo, bool horizontal,
                              bool lineSeparator) = 0;
  virtual void PaintToolbarNCArea(TCanvas* canvas, RECT rect, const TTBTToolbarInfo& toolbarInfo) = 0;
  virtual void PaintFrameControl(TCanvas* canvas, RECT rect, int kind, int state, void* params) = 0;
  virtual void PaintStatusBar(TCanvas* canvas, RECT rect, int part) = 0;
  // Unknown indexes answer -1 and false.
  virtual int GetIntegerMetrics(int index) = 0;
  virtual bool GetBooleanMetrics(int index) = 0;

  // Themes hear of system changes here (MSG_SYSCHANGE); the base ignores them.
  void Dispatch(TMessage& message) override {}

  int SplitBtnArrowWidth() { return GetIntegerMetrics(tmSplitBtnArrowWidth); }
  int DropdownArrowWidth() { return GetIntegerMetrics(tmDropdownArrowWidth); }
  int DropdownArrowMargin() { return GetIntegerMetrics(tmDropdownArrowMargin); }
  int MenuImageTextSpace() { return GetIntegerMetrics(tmMenuImageTextSpace); }
  int MenuLeftCaptionMargin() { return GetIntegerMetrics(tmMenuLeftCaptionMargin); }
  int MenuRightCaptionMargin() { return GetIntegerMetrics(tmMenuRightCaptionMargin); }
  int MenuSeparatorSize() { return GetIntegerMetrics(tmMenuSeparatorSize); }
  int MenuMDIDW() { return GetIntegerMetrics(tmMenuMDIDW); }
  int MenuMDIDH() { return GetIntegerMetrics(tmMenuMDIDH); }
  int TlbrSeparatorSize() { return GetIntegerMetrics(tmTlbrSeparatorSize); }
  int EditFrameWidth() { return GetIntegerMetrics(tmEditFrameWidth); }
  int EditTextMarginHorz() { return GetIntegerMetrics(tmEditTextMarginHorz); }
  int EditTextMarginVert() { return GetIntegerMetrics(tmEditTextMarginVert); }
  int EditBtnWidth() { return GetIntegerMetrics(tmEditBtnWidth); }
  int EditMenuRightIndent() { return GetIntegerMetrics(tmEditMenuRightIndent); }
  bool OfficeXPPopupAlignment() { return GetBooleanMetrics(tbmOfficeXPPopupAlignment); }
  bool EditMenuFullSelect() { return GetBooleanMetrics(tbmEditMenuFullSelect); }
  bool EditHeightEven() { return GetBooleanMetrics(tbmEditHeightEven); }
  bool PaintDockBackground() { return GetBooleanMetrics(tbmPaintDockBackground); }
  bool SolidToolbarNCArea() { return GetBooleanMetrics(tbmSolidToolbarNCArea); }
  bool SolidToolbarClientArea() { return GetBooleanMetrics(tbmSolidToolbarClientArea); }

  // The theme's metrics an item size depends on.
  TItemSizeMetrics ItemSizeMetrics();

 private:
  String name_;
};

// A theme class: makes an instance with its registered name.
using TTBTThemeClass = TTBTTheme* (*)(const String& name);
template <class T>
TTBTTheme* CreateThemeOf(const String& name) {
  return new T(name);
}

// ---------------------------------------------------------------------------
// Visual styles: bound only on demand.

// The entry points bound, by their exported names.
#define KOV_VISUAL_STYLES_ENTRIES(X)                                                                          \
  X(OpenThemeData) X(CloseThemeData) X(DrawThemeBackground) X(DrawThemeText) X(GetThemeBackgroundContentRect) \
  X(GetThemePartSize) X(GetThemeTextExtent) X(GetThemeTextMetrics) X(GetThemeBackgroundRegion)               \
  X(HitTestThemeBackground) X(DrawThemeEdge) X(DrawThemeIcon) X(IsThemePartDefined)                          \
  X(IsThemeBackgroundPartiallyTransparent) X(GetThemeColor) X(GetThemeMetric) X(GetThemeString)              \
  X(GetThemeBool) X(GetThemeInt) X(GetThemeEnumValue) X(GetThemePosition) X(GetThemeFont) X(GetThemeRect)    \
  X(GetThemeMargins) X(GetThemeIntList) X(GetThemePropertyOrigin) X(SetWindowTheme) X(GetThemeFilename)      \
  X(GetThemeSysColor) X(GetThemeSysColorBrush) X(GetThemeSysBool) X(GetThemeSysSize) X(GetThemeSysFont)      \
  X(GetThemeSysString) X(GetThemeSysInt) X(IsThemeActive) X(IsAppThemed) X(GetWindowTheme)                  \
  X(EnableThemeDialogTexture) X(IsThemeDialogTextureEnabled) X(GetThemeAppProperties)                        \
  X(SetThemeAppProperties) X(GetCurrentThemeName) X(GetThemeDocumentationProperty)                          \
  X(DrawThemeParentBackground) X(EnableTheming)

struct TVisualStylesApi {
#define KOV_VS_ENTRY(name) decltype(&::name) name = nullptr;
  KOV_VISUAL_STYLES_ENTRIES(KOV_VS_ENTRY)
#undef KOV_VS_ENTRY
};
extern TVisualStylesApi VisualStylesApi;

// Loads uxtheme.dll once and looks up every entry point (a missing one stays
// empty); answers whether the module is loaded.
bool BindVisualStylesApi();
void UnbindVisualStylesApi();
// The module is loaded and both IsAppThemed and IsThemeActive answer true.
bool VisualStylesUsable();

// ---------------------------------------------------------------------------
// Global values of the theme manager, read by the themes.

extern TColor HotLightColor;
extern bool LowColorDisplay;
extern bool WhiteButtonFace;
extern bool PlainColors;
extern bool VisualStylesActive;
extern TColor ToolbarColor, ToolbarTextColor;
extern bool UseFlatMenus;
extern TColor MenuBarColor, MenuBarTextColor;
// Visual-style handles opened on the manager's window (0 when not active).
extern HTHEME ButtonTheme, ScrollbarTheme, RebarTheme, ToolbarTheme, WindowTheme, ComboTheme, ExplorerBarTheme,
    StatusTheme, SpinTheme;

// The one theme manager: a hidden top-level window (system broadcasts reach
// top-level windows only) that hears of colour, display, visual-style and
// activation changes, renews the global values and tells its notifiees with
// MSG_SYSCHANGE.
class TTBTThemeManager : public TObject {
 public:
  TTBTThemeManager();
  ~TTBTThemeManager() override;
  TTBTThemeManager(const TTBTThemeManager&) = delete;
  TTBTThemeManager& operator=(const TTBTThemeManager&) = delete;

  void AddNotification(TObject* object);  // duplicates allowed
  void RemoveNotification(TObject* object);
  // One record to every notifiee in list order; answers its Result as the
  // last one left it (0 with no notifiees).
  LRESULT Broadcast(UINT msg, WPARAM param1, LPARAM param2);
  // MSG_SYSCHANGE with phases 1, 2 and 3.
  void Notify();
  // Renews the global values (run at creation, by the setters and on each
  // system change).
  void UpdateVariables();

  bool EnableVisualStyles() const { return enableVisualStyles_; }
  void SetEnableVisualStyles(bool value);
  // 0 automatic, 1 disabled, 2 enabled.
  int FlatMenuStyle() const { return flatMenuStyle_; }
  void SetFlatMenuStyle(int value);
  HWND WindowHandle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  void CloseVisualStyleHandles();
  bool enableVisualStyles_ = true;
  int flatMenuStyle_ = 0;
  std::vector<TObject*> notifies_;
  HWND window_ = nullptr;
};

extern TTBTThemeManager* ThemeManager;

// Switcher parameters: 1 flat-menu style; 2 visual styles (0 enabled, 2 not).
int GetSystemParameter(int param);
void SetSystemParameter(int param, int value);
void AddSystemChangeNotification(TObject* object);
void RemoveSystemChangeNotification(TObject* object);

// ---------------------------------------------------------------------------
// The registry of theme classes by name (case-insensitive for ASCII letters).

struct TThemeInfo {
  String Name;  // at most 255 characters
  TTBTThemeClass ThemeClass;
  TTBTTheme* ThemeInstance;
  int32_t RefCount;
};

void RegisterTheme(const String& name, TTBTThemeClass themeClass);
int FindTheme(const String& name);
bool IsThemeAvailable(const String& name);
void GetAvailableThemes(TStringList* list);
// The live instance, made on first use; each call counts one more user.
TTBTTheme* AcquireTheme(const String& name);
// One user less; at none the instance is freed and Theme set to nullptr.
void ReleaseTheme(TTBTTheme*& theme);
// Frees live instances and forgets every registration.
void ClearThemeRegistry();

// ---------------------------------------------------------------------------
// The active theme and its switch.

// Holds the active theme; tells its notifiees of switches and relays system
// changes to them as MSG_THEMECHANGE.
class TTBTNexus : public TObject, public TMessageHandler {
 public:
  explicit TTBTNexus(const String& defaultTheme);
  ~TTBTNexus() override;
  TTBTNexus(const TTBTNexus&) = delete;
  TTBTNexus& operator=(const TTBTNexus&) = delete;
  String GetTheme() const;
  // An unregistered name is ignored; the active name makes a fresh instance.
  void SetTheme(const String& themeName);
  void AddNotifie(TObject* object);  // once
  void RemoveNotifie(TObject* object);
  void Dispatch(TMessage& message) override;

 private:
  void Broadcast(UINT msg, WPARAM wp, LPARAM lp);
  std::vector<TObject*> notifies_;
};

extern TTBTTheme* ActiveTheme;
extern TTBTNexus* Nexus;

void SetActiveTheme(const String& name);
String ActiveThemeName();
void AddThemeNotifiee(TObject* object);
void RemoveThemeNotifiee(TObject* object);

// The view type a control reports (0 for nullptr or no answer).
int WindowViewTypeOf(TControl* control);
class TTBView;
// The view type of the window that shows a view (0 for nullptr or a view
// without owner).
int ViewTypeOf(TTBView* view);
// The colour a control shows: its answer to MSG_QUERYCOLOR, else its Color
// (clBtnFace for an MDI parent form or nullptr).
TColor EffectiveColorOf(TControl* control);

enum class TFlatMenuStyle : uint8_t { fmsAuto, fmsEnable, fmsDisable };
using enum TFlatMenuStyle;

// Lets a form choose the theme by name and hear about every switch.
class TTBTSwitcher : public TComponent, public TMessageHandler {
 public:
  explicit TTBTSwitcher(TComponent* owner);
  ~TTBTSwitcher() override;
  String GetTheme() const { return ActiveThemeName(); }
  void SetTheme(const String& name) { SetActiveTheme(name); }
  int GetThemeCount() const;
  String GetThemes(int index) const;
  bool EnableXPStyles() const;
  void SetEnableXPStyles(bool value);
  TFlatMenuStyle FlatMenuStyle() const;
  void SetFlatMenuStyle(TFlatMenuStyle value);
  // Fired on every phase of MSG_THEMECHANGE.
  TNotifyEvent OnThemeChange;
  void Dispatch(TMessage& message) override;
  static int LiveCount();
};

// Counted start-up and shut-down of the theme unit: HotLightColor, an empty
// registry and the manager; in reverse at the last stop.
void TBTThemesStartup();
void TBTThemesShutdown();
