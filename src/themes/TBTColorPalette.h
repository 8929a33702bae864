#pragma once
// The colour palette item: a grid of colour cells from a colour set, placed
// in a menu (a colour-picker submenu) or a toolbar. The mouse or the arrow
// keys make a cell hot; a click or Enter chooses its colour, fires OnChange
// and clicks the item, which closes the menu. The chosen colour's cell is
// drawn checked; hot and checked cells are buttons drawn by the theme.
#include <windows.h>

#include "themes/TBTColorPaletteRules.h"
#include "themes/TBTColorSets.h"
#include "themes/TBTItems.h"

class TTBTColorPalette : public TTBTCustomItem, public TTBTColorSetPalette {
 public:
  explicit TTBTColorPalette(TComponent* AOwner);
  ~TTBTColorPalette() override;

  // The chosen colour; clNone when none is. Its first cell is drawn checked.
  TColor Color() const { return FColor; }
  // Repaints and fires OnChange when the value differs.
  void SetColor(TColor Value);
  // The set the cells come from; nullptr shows the default set. Taking a set
  // takes its grid size too.
  TTBTCustomColorSet* ColorSet() const { return FColorSet; }
  void SetColorSet(TTBTCustomColorSet* Value);
  TTBTCustomColorSet* EffectiveColorSet() const;

  // The grid; a set's size changes reach it through these.
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  void SetColCount(uint8_t Value) override;
  void SetRowCount(uint8_t Value) override;
  int CellCount() const { return FColCount * FRowCount; }

  // A cell's colour and name from the set (clNone: an empty cell).
  void GetCellInfo(int Index, TColor& CellColor, String& Name) const;
  TColor CellColor(int Index) const;
  // The first cell showing this colour (system colours resolved), else -1.
  int FindCell(TColor Value) const;
  // The cell's name; "#RRGGBB" for a cell without one.
  String CellName(int Index) const;

  // The chosen colour changed (by the user or by code).
  TNotifyEvent OnChange;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

 protected:
  TColor FColor = clNone;
  TTBTCustomColorSet* FColorSet = nullptr;
  int FColCount = 0, FRowCount = 0;

 private:
  void Attach(TTBTCustomColorSet* Set);
  void Detach();
};

class TTBTColorPaletteViewer : public TTBTItemViewer {
 public:
  using TTBTItemViewer::TTBTItemViewer;

  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void Entering() override;
  bool GetAccValue(String& Value) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Leaving() override;
  void MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) override;
  void MouseMove(int X, int Y) override;
  // In a toolbar the cell under the mouse lights up as in a menu.
  void MouseHover(int X, int Y) override { MouseMove(X, Y); }
  void MouseUp(int X, int Y, bool MouseWasDownOnMenu) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
             bool UseDisabledShadow) override;

  // The cell the mouse or the keys made hot; -1 for none.
  int HotIndex() const { return FHotIndex; }

 protected:
  TTBTColorPalette* Palette() const { return static_cast<TTBTColorPalette*>(FItem); }
  void SetHotIndex(int Value);
  bool CellValid(int Index) const;
  int FHotIndex = -1;
  bool FMouseDown = false;
};
