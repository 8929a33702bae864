#include "gui/GdiGuards.h"

void FillSolidRect(HDC DC, const RECT& R, COLORREF Color) { FillRect(DC, &R, SolidBrush(Color)); }
