#pragma once
// Routines the themed layer takes from the toolbar framework's common
// routines. They live here only until src/toolbar provides them under the
// same names; then this file goes and its callers include the framework's.
#include <windows.h>

#include <string>

// Caption turned by 270 degrees (reading top to bottom) inside R with the
// DC's current font; honours DT_VCENTER, DT_NOPREFIX and DT_HIDEPREFIX and
// underlines the accelerator character.
void DrawRotatedText(HDC dc, const std::wstring& caption, const RECT& r, UINT format);
// XOR-paints a drag frame with an 8 x 8 halftone brush: erased at OldRect and
// drawn at NewRect (either may be null) in one pass.
void DrawHalftoneInvertRect(HDC dc, const RECT* newRect, const RECT* oldRect, SIZE newSize, SIZE oldSize);
// Dispatches the calling thread's pending WM_PAINT messages; a WM_QUIT met on
// the way is posted again.
void ProcessPaintMessages();
