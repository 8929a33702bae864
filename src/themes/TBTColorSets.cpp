/*
 * Serves named colours by column and row, from a built-in table or a handler, and passes grid size
 * changes to the palettes that show them. Palettes register with AddPalette and are held as plain
 * pointers, so each has to be removed before it is destroyed. Name lookup goes through the virtual
 * GetColorInfo and so works for derived sets too. The default set exists only between the first
 * counted start and the last stop.
 */
#include "themes/TBTColorSets.h"

#include <algorithm>

#include "rtl/ResStr.h"
#include "rtl/SysUtils.h"
#include "themes/TBTColors.h"
#include "themes/TBTColorSetsStrings.h"

namespace {

struct TCell {
  int NameId;
  uint8_t R, G, B;
};

// Row by row, eight cells a row.
constexpr TCell kDefaultCells[5][8] = {
    {{SColorBlack, 0, 0, 0}, {SColorBrown, 153, 51, 0}, {SColorOliveGreen, 51, 51, 0},
     {SColorDarkGreen, 0, 51, 0}, {SColorDarkTeal, 0, 51, 102}, {SColorDarkBlue, 0, 0, 128},
     {SColorIndigo, 51, 51, 153}, {SColorGray80, 51, 51, 51}},
    {{SColorDarkRed, 128, 0, 0}, {SColorOrange, 255, 102, 0}, {SColorDarkYellow, 128, 128, 0},
     {SColorGreen, 0, 128, 0}, {SColorTeal, 0, 128, 128}, {SColorBlue, 0, 0, 255},
     {SColorBlueGray, 102, 102, 153}, {SColorGray50, 128, 128, 128}},
    {{SColorRed, 255, 0, 0}, {SColorLightOrange, 255, 153, 0}, {SColorLime, 153, 204, 0},
     {SColorSeaGreen, 51, 153, 102}, {SColorAqua, 51, 204, 204}, {SColorLightBlue, 51, 102, 255},
     {SColorViolet, 128, 0, 128}, {SColorGray40, 150, 150, 150}},
    {{SColorPink, 255, 0, 255}, {SColorGold, 255, 204, 0}, {SColorYellow, 255, 255, 0},
     {SColorBrightGreen, 0, 255, 0}, {SColorTurquoise, 0, 255, 255}, {SColorSkyBlue, 0, 204, 255},
     {SColorPlum, 153, 51, 102}, {SColorGray25, 192, 192, 192}},
    {{SColorRose, 255, 153, 204}, {SColorTan, 255, 204, 153}, {SColorLightYellow, 255, 255, 153},
     {SColorLightGreen, 204, 255, 204}, {SColorLightTurquoise, 204, 255, 255}, {SColorPaleBlue, 153, 204, 255},
     {SColorLavender, 204, 153, 255}, {SColorWhite, 255, 255, 255}},
};

// System colours resolved; palette-relative and other high bits dropped.
TColor Plain(TColor c) { return ResolveColor(c); }

String HexName(TColor c) {
  return Format(L"#%.2X%.2X%.2X", {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF});
}

int g_colorSetsStarted = 0;

}  // namespace

TTBTDefaultColorSet* DefaultColorSet = nullptr;

TTBTCustomColorSet::TTBTCustomColorSet(TComponent* owner) : TComponent(owner) {}

TTBTCustomColorSet::~TTBTCustomColorSet() = default;

// The set's own counts are stored first, so a palette that asks the set during its update sees the
// new size.
void TTBTCustomColorSet::SetGridSize(int cols, int rows) {
  FColCount = cols;
  FRowCount = rows;
  for (TTBTColorSetPalette* p : FPalettes) {
    p->SetColCount(static_cast<uint8_t>(cols));
    p->SetRowCount(static_cast<uint8_t>(rows));
  }
}

String TTBTCustomColorSet::ColorToName(TColor color) {
  // Answered before Plain, which would turn clNone into 0 and report it as black.
  if (color == clNone) return LoadStr(SColorNone);
  const TColor value = Plain(color);
  for (int row = 0; row < FRowCount; ++row)
    for (int col = 0; col < FColCount; ++col) {
      TColor c = clNone;
      String name;
      GetColorInfo(col, row, c, name);
      if (c == clNone || Plain(c) != value) continue;
      // The first match ends the search even when it has no name; later cells of the same colour
      // are not consulted.
      return name.empty() ? HexName(value) : name;
    }
  return HexName(value);
}

void TTBTCustomColorSet::GetColorInfo(int col, int row, TColor& color, String& name) {
  color = clNone;
  name.clear();
  if (OnGetColorInfo) OnGetColorInfo(this, col, row, color, name);
}

void TTBTCustomColorSet::AddPalette(TTBTColorSetPalette* palette) {
  // Keeps a palette listed once, so one RemovePalette is enough and each size change reaches it
  // once.
  if (std::find(FPalettes.begin(), FPalettes.end(), palette) == FPalettes.end()) FPalettes.push_back(palette);
}

void TTBTCustomColorSet::RemovePalette(TTBTColorSetPalette* palette) {
  std::erase(FPalettes, palette);
}

TTBTDefaultColorSet::TTBTDefaultColorSet(TComponent* owner) : TTBTCustomColorSet(owner) {
  FColCount = 8;
  FRowCount = 5;
}

void TTBTDefaultColorSet::GetColorInfo(int col, int row, TColor& color, String& name) {
  // The bounds are the table's own, not FColCount and FRowCount: a default set enlarged by
  // SetGridSize shows empty cells instead of reading past the array.
  if (col < 0 || col >= 8 || row < 0 || row >= 5) {
    color = clNone;
    name.clear();
    return;
  }
  const TCell& cell = kDefaultCells[row][col];
  // Red goes in the low byte: orange, 255, 102, 0, becomes 0x0066FF.
  color = static_cast<TColor>(cell.R | cell.G << 8 | cell.B << 16);
  name = LoadStr(cell.NameId);
}

void TBTColorSetsStartup() {
  if (g_colorSetsStarted++ == 0) DefaultColorSet = new TTBTDefaultColorSet(nullptr);
}

void TBTColorSetsShutdown() {
  // A stop without a start returns at once, so the count never falls below zero.
  if (g_colorSetsStarted == 0 || --g_colorSetsStarted > 0) return;
  delete DefaultColorSet;
  DefaultColorSet = nullptr;
}
