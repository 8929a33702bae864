#pragma once
// Themed items and their viewers: the items forms place in menus and
// toolbars, with per-item font changes, measured and painted through the
// active theme instead of the framework's classic look.
//
// TBTItems.cpp: font settings, items, sizes, mouse; TBTItemPaint.cpp: painting.
#include <windows.h>

#include <functional>

#include "gui/GdiGuards.h"
#include "gui/Graphics.h"
#include "themes/TBTThemes.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewer.h"

enum class TTriState : uint8_t { tsDefault, tsTrue, tsFalse };
using enum TTriState;

// Changes of the view's font for one item: styles forced on or off, a size
// in percent, a colour that beats the theme's, another face.
class TFontSettings : public TObject {
 public:
  TTriState Bold() const { return FBold; }
  void SetBold(TTriState Value) { Set(FBold, Value); }
  TTriState Italic() const { return FItalic; }
  void SetItalic(TTriState Value) { Set(FItalic, Value); }
  TTriState Underline() const { return FUnderline; }
  void SetUnderline(TTriState Value) { Set(FUnderline, Value); }
  TTriState StrikeOut() const { return FStrikeOut; }
  void SetStrikeOut(TTriState Value) { Set(FStrikeOut, Value); }
  // Percent of the view font's size.
  uint16_t Size() const { return FSize; }
  void SetSize(uint16_t Value) { Set(FSize, Value); }
  // clNone: the theme's text colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { Set(FColor, Value); }
  // Empty: the view font's face.
  const String& Name() const { return FName; }
  void SetName(const String& Value) { Set(FName, Value); }

  void Apply(TFont* Font) const;
  void Apply(LOGFONTW& LF, TColor& FontColor) const;
  // A new font from Src with the settings applied.
  TOwnedFont CreateTransformedFont(HFONT Src, TColor& FontColor) const;
  // Copies all seven values; one OnChange unless they were all equal.
  void Assign(const TFontSettings& Src);
  bool SameAs(const TFontSettings& Other) const;

  TNotifyEvent OnChange;

 private:
  template <class T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    if (OnChange) OnChange(this);
  }
  TTriState FBold = tsDefault, FItalic = tsDefault, FUnderline = tsDefault, FStrikeOut = tsDefault;
  uint16_t FSize = 100;
  TColor FColor = clNone;
  String FName;
};

using TAdjustFontEvent =
    std::function<void(TTBCustomItem* Item, TTBItemViewer* Viewer, TFont* Font, int StateFlags)>;
using TDrawImageEvent = std::function<void(TTBCustomItem* Item, TTBItemViewer* Viewer, TCanvas* Canvas,
                                           const RECT& ImageRect, POINT ImageOffset, int StateFlags)>;

// The base of themed items: layout, minimum size, stretching, font settings
// and the two drawing events; its popups are themed.
class TTBTCustomItem : public TTBCustomItem {
 public:
  explicit TTBTCustomItem(TComponent* AOwner);
  ~TTBTCustomItem() override;

  // The submenu opens with its first item selected.
  bool AlwaysSelectFirst() const { return FAlwaysSelectFirst; }
  void SetAlwaysSelectFirst(bool Value) { FAlwaysSelectFirst = Value; }
  TFontSettings* FontSettings() const { return FFontSettings; }
  void SetFontSettings(const TFontSettings& Value) { FFontSettings->Assign(Value); }
  TTBTItemLayout Layout() const { return FLayout; }
  void SetLayout(TTBTItemLayout Value);
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int Value);
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value);
  bool Stretch() const { return (FItemStyle & tbisStretch) != 0; }
  void SetStretch(bool Value);
  // The submenu is a toolbox: its items look like toolbar buttons.
  bool ToolBoxPopup() const { return FToolBoxPopup; }
  void SetToolBoxPopup(bool Value) { FToolBoxPopup = Value; }

  TAdjustFontEvent OnAdjustFont;
  TDrawImageEvent OnDrawImage;

  TTBPopupWindow* CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                              bool SelectFirstItem, bool Customizing, TPoint APopupPoint,
                              TTBPopupAlignment Alignment) override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  TTBPopupWindowClass GetPopupWindowClass() override;
  void GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                        TTBPopupPositionRec& PopupPositionRec) override;

 protected:
  bool FAlwaysSelectFirst = false;
  TFontSettings* FFontSettings = nullptr;
  TTBTItemLayout FLayout = tbtlAuto;
  int FMinHeight = 0, FMinWidth = 0;
  bool FToolBoxPopup = false;
};

class TTBTItem : public TTBTCustomItem {
 public:
  using TTBTCustomItem::TTBTCustomItem;
};

class TTBTSubmenuItem : public TTBTCustomItem {
 public:
  explicit TTBTSubmenuItem(TComponent* AOwner);
  // A split button: the arrow part opens the submenu, the rest clicks.
  bool DropdownCombo() const { return (FItemStyle & tbisCombo) != 0; }
  void SetDropdownCombo(bool Value);
};

class TTBTSeparatorItem : public TTBSeparatorItem {
 public:
  explicit TTBTSeparatorItem(TComponent* AOwner) : TTBSeparatorItem(AOwner) {}
  // -1: the theme's size; 0 hides the line.
  int Size() const { return FSize; }
  void SetSize(int Value);
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

 protected:
  int FSize = -1;
};

// The viewer of themed items: sizes from the theme's metrics, painting by the
// theme's operations.
class TTBTItemViewer : public TTBItemViewer {
 public:
  TTBTItemViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel);

  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  int GetAccRole() override;
  bool IsToolbarSize() override;
  bool IsToolbarStyle() override;
  bool IsPtInButtonPart(int X, int Y) override;
  void MouseUp(int X, int Y, bool MouseWasDownOnMenu) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
             bool UseDisabledShadow) override;

  // Runs before each caption and shortcut is drawn; clearing PaintDefault
  // keeps the theme from drawing it.
  virtual void PaintCaptionHook(TCanvas* Canvas, const RECT& ClientAreaRect, RECT& CaptionRect, bool IsTextRotated,
                                bool& PaintDefault);
  // 1 in toolbar style, 2 otherwise.
  virtual int GetItemMarginID();
  virtual void DrawItemImage(TCanvas* Canvas, const RECT& ARect, const TTBTItemInfo& ItemInfo);
  // Bold for tboDefault, the item's font settings, then OnAdjustFont.
  virtual void DoAdjustFont(TFont* Font, int StateFlags);
  virtual bool GetImageShown();
  // The image list's size (0 x 0 without one).
  virtual SIZE GetImageSize();
  // DT_HIDEPREFIX while accelerators are hidden.
  virtual UINT GetTextFlags();
  // The size of a text in the item's font: DrawText's for a straight text,
  // (line height, width without "&") for a turned one.
  virtual SIZE GetTextSize(TCanvas* Canvas, const String& Text, UINT Flags, bool Rotated, int StateFlags);

  // A glyph-left button is one pixel wider.
  bool Wide() const { return FWide; }
  void SetWide(bool Value) { FWide = Value; }

 protected:
  // The item's layout when it is themed (tbtlAuto otherwise).
  TTBTItemLayout ItemLayout();
  bool CaptionRotated();
  bool FWide = true;

 private:
  // What the steps of Paint work out and hand on to each other.
  struct TPaintState {
    TTBTTheme* Theme = nullptr;
    TTBTItemInfo Info{};
    RECT Whole{}, Content{};
    bool ToolbarStyle = false, Split = false, Submenu = false, Vertical = false;
    bool ArrowPushed = false, ArrowUnderImage = false;
    bool ImageShown = false, CaptionShown = false, Rotated = false;
    SIZE Image{0, 0}, CaptionSize{0, 0};
    String Caption;
    UINT Flags = 0;
    int StateFlags = 0;
    TColor CaptionColor = clNone;
    TTBTItemLayout Layout = tbtlAuto;
  };
  void MakePaintInfo(TPaintState& S, bool IsHoverItem, bool IsPushed);
  void MeasurePaintCaption(TCanvas* Canvas, TPaintState& S);
  void PaintButtonFace(TCanvas* Canvas, TPaintState& S);
  void PaintMenuLine(TCanvas* Canvas, TPaintState& S);
  void PaintItemText(TCanvas* Canvas, const TPaintState& S, RECT R, const String& Text, UINT Format, bool Turned);
  void PaintButtonCaption(TCanvas* Canvas, const TPaintState& S);
  void PaintMenuCaptions(TCanvas* Canvas, const TPaintState& S);
  void PaintImageOrCheck(TCanvas* Canvas, const TPaintState& S);
};

class TTBTSeparatorItemViewer : public TTBSeparatorItemViewer {
 public:
  using TTBSeparatorItemViewer::TTBSeparatorItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  bool IsToolbarSize() override;
  bool IsToolbarStyle() override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
             bool UseDisabledShadow) override;
};

// Items in toolbox popups look and measure like toolbar buttons.
bool IsToolboxView(TTBView* View);
// The width of the image column of the menu the viewer is in.
int ImageColumnWidth(TTBItemViewer* Viewer);
// Draws an image through the theme for callers without item; Flags: state
// flags in the low bits, the view class in bits 8 to 11.
void PaintThemedImage(TCanvas* Canvas, const RECT& ARect, TImageList* ImageList, int ImageIndex, int Flags);
