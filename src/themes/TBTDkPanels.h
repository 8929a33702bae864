#pragma once
// Dockable panels: resizable containers for ordinary controls with a themed
// caption bar and close button. A panel docks in a themed dock (taking the
// dock's full length and its own docked width or height across), in a
// multi-dock (sharing the length with other panels by split sizes), or
// floats in a themed floating frame; docked, floating and split sizes are
// kept apart. Docked, its free edge is dragged to resize it.
//
// TBTDkPanels.cpp: the panel's sizes, frame, hit codes, colours, theme
// changes and position data, and the multi-dock's layout;
// TBTDkPanelsResize.cpp: the modal edge-resize and split-drag loops.
#include <windows.h>

#include <functional>

#include "themes/TBTDkPanelsRules.h"
#include "themes/TBTThemes.h"
#include "themes/TBTToolbar.h"
#include "toolbar/TBDock.h"

enum TDockKind { dkStandardDock = 1, dkMultiDock = 2 };
using TDockKinds = int;
enum TTBTResizingStage { rsBeginResizing, rsResizing, rsEndResizing };
using TTBTDockedResizing =
    std::function<void(TObject* Sender, bool Vertical, int& NewSize, TTBTResizingStage Stage, bool& AllowResize)>;

class TTBTMultiDock;

class TTBTCustomDockablePanel : public TTBCustomDockableWindow {
 public:
  explicit TTBTCustomDockablePanel(TComponent* AOwner);
  ~TTBTCustomDockablePanel() override;

  // ---- Overrides of the dockable window ----
  TPoint GetDockedBorderSize() override;
  bool CanDockTo(TTBDock* ADock) override;
  TPoint ArrangeContents(bool MoveNow, TTBDockKind PreviousKind, bool Floating, TTBDock* Dock) override;
  void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) override;
  void GetBaseSize(TPoint& ASize) override;
  TRect GetDockedCloseButtonRect(bool LeftRight) override;
  void GetMinMaxSize(int& AMinClientWidth, int& AMinClientHeight, int& AMaxClientWidth,
                     int& AMaxClientHeight) override;
  void SizeChanging(int AWidth, int AHeight) override;
  TPoint GetFloatingBorderSize() override;
  TTBFloatingWindowParentClass GetFloatingWindowParentClass() override;
  void ReadPositionData(const TTBReadPositionData& Data) override;
  void WritePositionData(const TTBWritePositionData& Data) override;
  void Loaded() override;
  void SetParent(TWinControl* AParent) override;
  void AlignControls(TControl* AControl, RECT& Rect) override;

  // ---- New virtual operations ----
  virtual bool BeginDockedSizing(bool Vertical);
  virtual bool DockedSizing(bool Vertical, int& NewSize);
  virtual bool EndDockedSizing(bool Vertical);
  virtual void GetDockPanelInfo(TTBTDockPanelInfo& DockPanelInfo);
  virtual bool IsVertCaption();

  // Each positive client limit plus the docked border; the others stay.
  void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
  // Edge: TDPEdge. A line between this panel and a neighbour in a multi-dock.
  bool IsSplitEdge(int Edge);
  // CM_PARENTCOLORCHANGED (1, EffectiveColor) to every child.
  void UpdateChildColors();
  void UpdateEffectiveColor();
  // The view type the theme paints the panel by.
  int ViewType();

  // ---- Properties ----
  TColor EffectiveColor() const { return FEffectiveColor; }
  int BorderSize() const { return FBorderSize; }
  void SetBorderSize(int Value);
  TDPCaptionRotation CaptionRotation() const { return FCaptionRotation; }
  void SetCaptionRotation(TDPCaptionRotation Value);
  int DockedWidth() const { return FDockedWidth; }
  void SetDockedWidth(int Value);
  int DockedHeight() const { return FDockedHeight; }
  void SetDockedHeight(int Value);
  int FloatingWidth() const { return FFloatingWidth; }
  void SetFloatingWidth(int Value);
  int FloatingHeight() const { return FFloatingHeight; }
  void SetFloatingHeight(int Value);
  TCursor HorzResizeCursor = crSizeWE, HorzSplitCursor = crHSplit;
  TCursor VertResizeCursor = crSizeNS, VertSplitCursor = crVSplit;
  bool IsResizing() const { return FIsResizing; }
  bool IsSplitting() const { return FIsSplitting; }
  int MinClientWidth() const { return FMinClientWidth; }
  void SetMinClientWidth(int Value) { FMinClientWidth = DPMinClientSize(Value); }
  int MinClientHeight() const { return FMinClientHeight; }
  void SetMinClientHeight(int Value) { FMinClientHeight = DPMinClientSize(Value); }
  int MaxClientWidth() const { return FMaxClientWidth; }
  void SetMaxClientWidth(int Value) { FMaxClientWidth = Value; }
  int MaxClientHeight() const { return FMaxClientHeight; }
  void SetMaxClientHeight(int Value) { FMaxClientHeight = Value; }
  bool SmoothDockedResize() const { return FSmoothDockedResize; }
  void SetSmoothDockedResize(bool Value) { FSmoothDockedResize = Value; }
  int SnapDistance() const { return FSnapDistance; }
  void SetSnapDistance(int Value);
  bool ShowCaptionWhenDocked() const { return FShowCaptionWhenDocked; }
  void SetShowCaptionWhenDocked(bool Value);
  int SplitWidth() const { return FSplitWidth; }
  void SetSplitWidth(int Value);
  int SplitHeight() const { return FSplitHeight; }
  void SetSplitHeight(int Value);
  TDockKinds SupportedDocks() const { return FSupportedDocks; }
  void SetSupportedDocks(TDockKinds Value) { FSupportedDocks = Value; }
  TTBTDockedResizing OnDockedResizing;

  // Set while the panel changes its own bounds: the size notice then keeps
  // the stored sizes.
  bool BlockSizeUpdate = false;

 protected:
  friend class TTBTMultiDock;
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void ThemeChange(TMessage& Message);
  TDPDockSide DockSide();
  TDPSize DockedBorder();
  void SetSizeBlocked(int AWidth, int AHeight);
  bool DockedSizingStage(bool Vertical, TTBTResizingStage Stage);
  void FrameChanged();
  // A resize or split drag from a hit code (modal).
  void ResizeLoop(int HitCode);
  void SplitLoop(int HitCode);
  // The panel's own bounds set inside a multi-dock's arrangement.
  void SetBoundsBlocked(int ALeft, int ATop, int AWidth, int AHeight);

  int FBorderSize = 0;
  TDPCaptionRotation FCaptionRotation = dpcrAuto;
  int FDockedWidth = 128, FDockedHeight = 128;
  TColor FEffectiveColor = clBtnFace;
  int FFloatingWidth = 0, FFloatingHeight = 0;
  bool FIsResizing = false, FIsSplitting = false;
  int FMinClientWidth = 32, FMinClientHeight = 32;
  int FMaxClientWidth = 0, FMaxClientHeight = 0;
  bool FSmoothDockedResize = true;
  int FSnapDistance = 0;
  bool FShowCaptionWhenDocked = true;
  int FSplitHeight = 0, FSplitWidth = 0;
  TDockKinds FSupportedDocks = dkStandardDock | dkMultiDock;
};

class TTBTDockablePanel : public TTBTCustomDockablePanel {
 public:
  using TTBTCustomDockablePanel::TTBTCustomDockablePanel;
};

// A dock of panels only, laid out in one row that shares the dock's length
// by the panels' split sizes; the lines between them are splitters.
class TTBTMultiDock : public TTBDock {
 public:
  using TTBDock::TTBDock;
  bool Accepts(TTBCustomDockableWindow* AControl) override;
  void ArrangeToolbars() override;
  // The last positive row size: a panel dragged in does not widen the row.
  int LastValidRowSize = 0;

 protected:
  void Paint() override;
  void ValidateInsert(TComponent* AComponent) override;
};

// The panel view type: the dock panel class, floating and resizable bits.
int DockPanelViewType(bool Floating, bool Resizable);
