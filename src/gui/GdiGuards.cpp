#include "gui/GdiGuards.h"

void FillSolidRect(HDC DC, const RECT& R, COLORREF Color) { FillRect(DC, &R, SolidBrush(Color)); }

TOwnedBrush HalftoneBrush() {
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  const TOwnedBitmap bits(CreateBitmap(8, 8, 1, 1, kPattern));
  return TOwnedBrush(CreatePatternBrush(bits));  // keeps its own copy of the bits
}
