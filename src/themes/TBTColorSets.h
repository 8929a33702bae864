#pragma once
// Colour sets: a grid of named colours for colour-picker palettes, and the
// built-in 8 x 5 set of forty named colours. Portable.
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/Components.h"
#include "themes/TBTBase.h"

class TTBTCustomColorSet;

// What a palette showing a set must offer: it follows the set's grid size
// and reports a change that needs a resize when a count changes.
class TTBTColorSetPalette {
 public:
  virtual ~TTBTColorSetPalette() = default;
  virtual void SetColCount(uint8_t value) = 0;
  virtual void SetRowCount(uint8_t value) = 0;
};

using TCSGetColorInfo =
    std::function<void(TTBTCustomColorSet* sender, int col, int row, TColor& color, String& name)>;

class TTBTCustomColorSet : public TComponent {
 public:
  explicit TTBTCustomColorSet(TComponent* owner);
  ~TTBTCustomColorSet() override;

  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  void SetColCount(int value) { SetGridSize(value, FRowCount); }
  void SetRowCount(int value) { SetGridSize(FColCount, value); }
  TCSGetColorInfo OnGetColorInfo;

  // Stores both counts and hands them to every palette of the set.
  virtual void SetGridSize(int cols, int rows);
  // The name of the first cell of this colour, else "#RRGGBB"; "None" for clNone.
  virtual String ColorToName(TColor color);
  // clNone and an empty name, then OnGetColorInfo.
  virtual void GetColorInfo(int col, int row, TColor& color, String& name);

  void AddPalette(TTBTColorSetPalette* palette);
  void RemovePalette(TTBTColorSetPalette* palette);

 protected:
  std::vector<TTBTColorSetPalette*> FPalettes;
  int FColCount = 0;
  int FRowCount = 0;
};

class TTBTDefaultColorSet : public TTBTCustomColorSet {
 public:
  explicit TTBTDefaultColorSet(TComponent* owner);
  void GetColorInfo(int col, int row, TColor& color, String& name) override;
};

// The set that lives from start-up to shut-down (nullptr outside).
extern TTBTDefaultColorSet* DefaultColorSet;
// Counted: the first start creates DefaultColorSet, the last stop frees it.
void TBTColorSetsStartup();
void TBTColorSetsShutdown();
