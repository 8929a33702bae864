#pragma once
// A solid fill in a tree colour, for the window's painting files that fill
// with the tree's colours rather than with RGB values.
#include <windows.h>

#include "gui/GdiGuards.h"
#include "gui/Graphics.h"

inline void FillSolid(HDC dc, const RECT& r, TColor color) { FillSolidRect(dc, r, ColorToRGB(color)); }
