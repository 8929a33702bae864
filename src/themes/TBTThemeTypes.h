#pragma once
// The records every themed part hands to the active theme, and the integer
// codes that travel in them. All are plain values: the caller zeroes a record,
// fills it field by field and passes it by reference; the theme only reads it.
#include <cstdint>

#include "themes/TBTBase.h"

enum class TTBTHoverKind : uint8_t { hkNone, hkKeyboardHover, hkMouseHover };
using enum TTBTHoverKind;
enum class TTBTComboPart : uint8_t { cpNone, cpCombo, cpSplitLeft, cpSplitRight };
using enum TTBTComboPart;
enum class TTBTItemLayout : uint8_t { tbtlAuto, tbtlGlyphLeft, tbtlGlyphTop };
using enum TTBTItemLayout;

// View types: a class bit, a kind bit within it, modifier bits. A window that
// does not answer MSG_QUERYVIEWTYPE counts as 0. Test with (v & mask) == mask.
constexpr int vtToolbarClass = 0x1000, vtNormalToolbar = 0x1001, vtMenuBar = 0x1002, vtToolWindow = 0x1004;
constexpr int vtPopupClass = 0x2000, vtPopupMenu = 0x2001, vtListPopup = 0x2002, vtToolboxPopup = 0x2004,
              vtChevronPopup = 0x2008;
constexpr int vtDockPanelClass = 0x4000, vtSpareClass = 0x10000;
constexpr int vtFloating = 0x800, vtResizable = 0x400, vtEmbedded = 0x200;

inline bool HasViewBits(int viewType, int mask) { return (viewType & mask) == mask; }

// Item option bits (TTBTItemInfo.ItemOptions).
constexpr int ioToolbarStyle = 1, ioSubmenuItem = 4, ioCombo = 8, ioDesigning = 16, ioAppActive = 32,
              ioRadio = 64;
// Close button states.
constexpr int cbsVisible = 1, cbsHot = 2, cbsPushed = 4;
// Redraw parts of a floating frame.
constexpr int rpBorder = 1, rpCaption = 2, rpCloseButton = 4;
// Dock positions passed to PaintDock.
constexpr int dpCodeTop = 1, dpCodeBottom = 2, dpCodeLeft = 3, dpCodeRight = 4;
// Popup shadow types.
constexpr int pstNone = 0, pstSystem = 1, pstAroundItemAndPopup = 2, pstAroundPopup = 3;
// Margin ids.
constexpr int midToolbarItem = 1, midMenuItem = 2, midStatusPane = 3;
// Edit item buttons.
constexpr int ebtDropDown = 1, ebtSpin = 2;
constexpr int ebfDisabled = 1, ebfHot = 2, ebfPressed = 4, ebfDownPressed = 8;
// Scroll buttons of long popups.
constexpr int psbUp = 1, psbDown = 2, psbLeft = 3, psbRight = 4;
// Frame controls of list items.
constexpr int fckCheckBox = 1, fckRadioButton = 2;
constexpr int fcsChecked = 1, fcsMixed = 2, fcsDisabled = 4, fcsHot = 8, fcsPushed = 16;
// Status bar parts.
constexpr int sbpBackground = 0, sbpPane = 1, sbpGripperPane = 2, sbpGripper = 3;
// The framework's TTBDragHandleStyle ordinals (dhDouble, dhNone, dhSingle) in
// TTBTToolbarInfo.DragHandleStyle.
constexpr int tbtDragDouble = 0, tbtDragNone = 1, tbtDragSingle = 2;
// TBorderStyle ordinals in the toolbar records.
constexpr uint8_t tbtBorderNone = 0, tbtBorderSingle = 1;
// Item state flags given to item events.
constexpr int isfDisabled = 1, isfHot = 2, isfPushed = 4, isfSelected = 8;

// Integer metric indexes (GetIntegerMetrics).
constexpr int tmSplitBtnArrowWidth = 10, tmDropdownArrowWidth = 20, tmDropdownArrowMargin = 21,
              tmMenuImageTextSpace = 32, tmMenuLeftCaptionMargin = 33, tmMenuRightCaptionMargin = 34,
              tmMenuSeparatorSize = 35, tmMenuMDIDW = 36, tmMenuMDIDH = 37, tmTlbrSeparatorSize = 50,
              tmEditFrameWidth = 60, tmEditTextMarginHorz = 61, tmEditTextMarginVert = 62, tmEditBtnWidth = 65,
              tmEditMenuRightIndent = 66;
// Boolean metric indexes (GetBooleanMetrics).
constexpr int tbmOfficeXPPopupAlignment = 1, tbmEditMenuFullSelect = 3, tbmEditHeightEven = 4,
              tbmPaintDockBackground = 5, tbmSolidToolbarNCArea = 6, tbmSolidToolbarClientArea = 7;

struct TTBTItemInfo {
  int32_t ViewType;
  int32_t ItemOptions;
  bool Enabled;
  bool Pushed;
  TTBTHoverKind HoverKind;
  bool Selected;  // checked (down), not the view's selection
  bool ImageShown;
  int32_t ImageWidth, ImageHeight;
  bool IsVertical;
  TTBTComboPart ComboPart;
  bool IsPopupParent;
  int32_t PopupMargin;
  int32_t AppFlags, AppData;
};

struct TTBTWindowInfo {
  HWND ParentHandle;
  HWND WindowHandle;
  int32_t ViewType;
  int32_t ClientWidth, ClientHeight;
  bool ShowCaption;
  POINT FloatingBorderSize;
  int32_t CloseButtonState;
  int32_t RedrawPart;
  const wchar_t* Caption;
  TColor EffectiveColor;
  bool Active;
  int32_t AppFlags, AppData;
};

struct TTBTPopupInfo {
  HWND WindowHandle;
  int32_t ViewType;
  RECT ParentRect;
  POINT BorderSize;
  int32_t AppFlags, AppData;
};

struct TTBTToolbarInfo {
  HWND WindowHandle;
  int32_t ViewType;
  bool IsVertical;
  bool AllowDrag;
  uint8_t BorderStyle;
  POINT BorderSize;
  int32_t ClientWidth, ClientHeight;
  int32_t DragHandleStyle;
  int32_t CloseButtonState;
  const wchar_t* Caption;
  TColor EffectiveColor;
  int32_t AppFlags, AppData;
};

struct TTBTDockPanelInfo {
  HWND WindowHandle;
  int32_t ViewType;
  bool IsVertical;
  bool AllowDrag;
  uint8_t BorderStyle;
  POINT BorderSize;
  int32_t ClientWidth, ClientHeight;
  bool ShowCaption;
  int32_t CloseButtonState;
  const wchar_t* Caption;
  TColor EffectiveColor;
  int32_t AppFlags, AppData;
};

struct TTBTMargins {
  int32_t LeftWidth, RightWidth, TopHeight, BottomHeight;
};

struct TTBTEditBtnInfo {
  int32_t ButtonType;
  int32_t ButtonState;
};

struct TTBTEditInfo {
  int32_t LeftBtnWidth, RightBtnWidth;
  TTBTEditBtnInfo LeftBtnInfo, RightBtnInfo;
};
