#pragma once
// List items: a vertical list of text entries inside a popup menu, at most
// MaxVisibleItems rows at a time with a scroll bar of its own beyond that.
// The entry under the mouse is highlighted, a click selects it and closes
// the menu; keys, the wheel and dragging beyond the rows move through it.
// The combo box uses a string list as its drop-down.
#include <windows.h>

#include <functional>

#include "rtl/Classes.h"
#include "themes/TBTItems.h"
#include "themes/TBTListRules.h"
#include "themes/TBTScrollBar.h"

class TTBTCustomList;
class TTBTCustomListViewer;

using TTBTLPaintEvent = std::function<void(TTBTCustomList* Sender, TCanvas* ACanvas, const RECT& ARect, int AIndex,
                                           int AHoverIndex, bool& DrawDefault)>;
using TTBTLAdjustImageIndex = std::function<void(TTBTCustomList* Sender, int AItemIndex, int& ImageIndex)>;
using TTBTLMeasureHeight = std::function<void(TTBTCustomList* Sender, TCanvas* ACanvas, int& AHeight)>;
using TTBTLMeasureWidth = std::function<void(TTBTCustomList* Sender, TCanvas* ACanvas, int AIndex, int& AWidth)>;

class TTBTCustomList : public TTBTCustomItem {
 public:
  explicit TTBTCustomList(TComponent* AOwner);
  ~TTBTCustomList() override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

  virtual bool DoClearItem(TCanvas* ACanvas, const RECT& ARect, int AIndex, int AHoverIndex);
  virtual bool DoDrawItem(TCanvas* ACanvas, const RECT& ARect, int AIndex, int AHoverIndex);
  virtual void DoMeasureHeight(TCanvas* ACanvas, int& AHeight);
  virtual void DoMeasureWidth(TCanvas* ACanvas, int AIndex, int& AWidth);
  virtual void DrawItem(TCanvas* ACanvas, TTBTCustomListViewer* AViewer, const RECT& ARect, int AIndex,
                        int AHoverIndex);
  virtual int GetImageIndex(int AIndex);
  virtual String GetItemText(int AIndex) = 0;
  virtual int GetCount() = 0;
  virtual void DoChange();
  virtual void HoverChanged(int AIndex);

  // Any value below 0 is -1; values beyond the count are kept (no entry is
  // then highlighted). Open viewers follow at once; OnChange fires each time.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int MaxVisibleItems() const { return FMaxVisibleItems; }
  void SetMaxVisibleItems(int Value) { FMaxVisibleItems = Value; }
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value) { FMinWidth = Value; }
  // Counts only above MinWidth.
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value) { FMaxWidth = Value; }
  bool ShowImages() const { return FShowImages; }
  void SetShowImages(bool Value) { FShowImages = Value; }
  int ViewerCount() const { return static_cast<int>(FViewers.size()); }
  TTBTCustomListViewer* Viewers(int Index) const { return FViewers.at(static_cast<size_t>(Index)); }

  TNotifyEvent OnChange;
  TTBTLPaintEvent OnClearItem, OnDrawItem;
  TTBTLAdjustImageIndex OnAdjustImageIndex;
  TTBTLMeasureHeight OnMeasureHeight;
  TTBTLMeasureWidth OnMeasureWidth;

 protected:
  friend class TTBTCustomListViewer;
  std::vector<TTBTCustomListViewer*> FViewers;
  int FItemIndex = -1;
  int FMinWidth = 32, FMaxWidth = 0;
  int FMaxVisibleItems = 8;
  bool FShowImages = false;
};

class TTBTStringList : public TTBTCustomList {
 public:
  explicit TTBTStringList(TComponent* AOwner);
  ~TTBTStringList() override;

  String GetItemText(int AIndex) override;
  int GetCount() override;

  TStringList* Strings() const { return FStrings; }
  // Copies the strings.
  void SetStrings(const TStringList& Value);

 protected:
  TStringList* FStrings;
};

class TTBTCustomListViewer : public TTBTItemViewer {
 public:
  TTBTCustomListViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel);
  ~TTBTCustomListViewer() override;

  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) override;
  void MouseMove(int X, int Y) override;
  void MouseUp(int X, int Y, bool MouseWasDownOnMenu) override;
  void MouseWheel(int WheelDelta, int X, int Y, bool& Handled) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
             bool UseDisabledShadow) override;

  // Beyond the rows while auto-scrolling no entry is highlighted.
  virtual void AdjustAutoScrollHover(int& AIndex, int Direction);
  virtual int GetItemHeight(TCanvas* ACanvas);
  virtual int GetItemWidth(TCanvas* ACanvas, int AIndex);
  virtual void DoAutoScroll(int& Direction, int& Interval);

  TTBTCustomList* List() const { return static_cast<TTBTCustomList*>(FItem); }
  int HoverIndex() const { return FHoverIndex; }
  int Offset() const { return FOffset; }
  int VisibleItems() const { return FVisibleItems; }
  int ItemHeight() const { return FItemHeight; }
  int ScrollBarWidth() const { return FScrollBarWidth; }
  // Made by the first paint that needs it.
  TTBTScrollBar* ScrollBar() const { return FScrollBar; }

 protected:
  friend class TTBTCustomList;
  void SetHoverIndex(int Value);
  void ScrollTo(int Position);
  // Draws rows First..Last (in any order) on the view window at once.
  void DrawRowsNow(int First, int Last);
  void DrawRows(TCanvas* Canvas, int First, int Last);
  void RedrawScrollBar();
  int IndexAt(int X, int Y);

  int FItemCount = 0;
  int FItemHeight = 0;
  int FHoverIndex = -1;
  int FHeight = 0, FWidth = 0;
  RECT FLastClientRect = {};
  int FWheelAccumulator = 0;
  int FOffset = 0;
  int FScrollBarWidth = 0;
  TTBTScrollBar* FScrollBar = nullptr;
  int FVisibleItems = 0;
  bool MouseIsDown = false, MouseInScrollBar = false;
  bool IsChanging = false;
};
