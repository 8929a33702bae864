#pragma once
// Themed toolbars, tool windows, docks, floating frames and chevrons: the
// framework's windows with colours, borders, margins and frames taken from
// the active theme, one effective colour handed down to child controls, and
// a repaint on every theme switch.
//
// TBTToolbar.cpp: toolbar, tool window, their view and chevron, shared
// frame painting; TBTDock.cpp: the dock, the floating frame and the parent
// background.
#include <windows.h>

#include "themes/TBTDecisions.h"
#include "themes/TBTThemes.h"
#include "toolbar/TBToolWindow.h"
#include "toolbar/TBToolbar.h"

class TTBTToolbarView : public TTBToolbarView {
 public:
  using TTBToolbarView::TTBToolbarView;
  // The theme's view margins.
  void GetMargins(TTBViewOrientation AOrientation, TRect& Margins) override;
};

class TTBTChevronItem : public TTBChevronItem {
 public:
  using TTBChevronItem::TTBChevronItem;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  TTBPopupWindowClass GetPopupWindowClass() override;
  void GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                        TTBPopupPositionRec& PopupPositionRec) override;
};

class TTBTChevronItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
};

class TTBTToolbar : public TTBCustomToolbar {
 public:
  explicit TTBTToolbar(TComponent* AOwner);
  ~TTBTToolbar() override;

  // Colour clNone: the theme's, or the parent's for a toolbar on a form.
  TColor EffectiveColor() const { return FEffectiveColor; }
  TTBTItemTransparency ItemTransparency() const { return FItemTransparency; }
  void SetItemTransparency(TTBTItemTransparency Value);
  int SnapDistance() const { return FSnapDistance; }
  void SetSnapDistance(int Value);

  virtual void GetToolbarInfo(TTBTToolbarInfo& ToolbarInfo);
  // What the window answers to MSG_QUERYVIEWTYPE.
  int ViewType();
  // The view type the toolbar would have floating, or not floating.
  int ViewTypeAs(bool AFloating);
  void UpdateEffectiveColor();
  // CM_PARENTCOLORCHANGED (WParam 1, the colour) to every child control.
  void UpdateChildColors();

  TTBChevronItemClass GetChevronItemClass() override;
  TTBViewClass GetViewClass() override;
  TTBFloatingWindowParentClass GetFloatingWindowParentClass() override;
  TPoint GetFloatingBorderSize() override;
  void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) override;
  void Loaded() override;
  // Into a floating frame: the frame snaps by the toolbar's distance. Every
  // place gives the toolbar its effective colour.
  void SetParent(TWinControl* AParent) override;

 protected:
  void WndProc(TMessage& Message) override;
  void ThemeChange(TMessage& Message);
  bool EraseBackground(HDC DC);

  TColor FEffectiveColor = clBtnFace;
  TTBTItemTransparency FItemTransparency = itAuto;
  int FSnapDistance = 0;
};

class TTBTToolWindow : public TTBToolWindow {
 public:
  explicit TTBTToolWindow(TComponent* AOwner);
  ~TTBTToolWindow() override;

  TColor EffectiveColor() const { return FEffectiveColor; }
  int SnapDistance() const { return FSnapDistance; }
  void SetSnapDistance(int Value);

  virtual void GetToolbarInfo(TTBTToolbarInfo& ToolbarInfo);
  int ViewType();
  void UpdateEffectiveColor();
  void UpdateChildColors();

  TTBFloatingWindowParentClass GetFloatingWindowParentClass() override;
  TPoint GetFloatingBorderSize() override;
  void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) override;
  void Loaded() override;
  void SetParent(TWinControl* AParent) override;

 protected:
  void WndProc(TMessage& Message) override;

  TColor FEffectiveColor = clBtnFace;
  int FSnapDistance = 0;
};

class TTBTDock : public TTBDock {
 public:
  explicit TTBTDock(TComponent* AOwner);
  ~TTBTDock() override;

  // No background object, Color clNone, and the theme paints docks.
  virtual bool ThemedBackground();
  void DrawBackground(HDC DC, const TRect& DrawRect) override;
  bool UsingBackground() override;
  bool UseParentBackground() const { return FUseParentBackground; }
  void SetUseParentBackground(bool Value);
  // Color, else the parent's effective colour (clBtnFace without parent).
  TColor EffectiveColor();
  // The dock is handling WM_SIZE.
  bool Resizing() const { return FResizing; }

 protected:
  void WndProc(TMessage& Message) override;
  // After a resize with a background, every docked window is repainted.
  void RepaintWindows();

  bool FMoving = false, FResizing = false;
  bool FUseParentBackground = false;
};

class TTBTFloatingWindowParent : public TTBFloatingWindowParent {
 public:
  explicit TTBTFloatingWindowParent(TComponent* AOwner);
  void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip, unsigned RedrawWhat) override;
  int SnapDistance() const { return FSnapDistance; }
  void SetSnapDistance(int Value) { FSnapDistance = Value; }
  bool CloseButtonHover() const { return FCloseButtonHover; }

 protected:
  void WndProc(TMessage& Message) override;
  void SetCloseButtonHover(bool Value);

  bool FCloseButtonHover = false;
  int FSnapDistance = 0;
};

// Paints what the control's parent shows behind the control into DC (the
// control's client coordinates).
void PaintParentBackground(TWinControl* Control, HDC DC, const RECT& Rect);
// Makes a window recompute its non-client area after the theme's borders
// changed, and repaints it.
void RefreshFrame(TWinControl* Control);
