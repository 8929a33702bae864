#pragma once
// The framework's routines that need Windows: message pumping, printing of
// windows that paint their own frame, drag frames, text measuring and
// rotated text, monitors, sounds and accessibility events.
#include <windows.h>

#include <functional>

#include "gui/CaptureLoop.h"
#include "gui/Controls.h"
#include "gui/GdiGuards.h"
#include "gui/Graphics.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBTypes.h"

// The thread has an active window.
bool ApplicationIsActive();
// Dispatches every queued WM_PAINT of the thread; a WM_QUIT met on the way
// is posted again and stops it.
void ProcessPaintMessages();
// Removes the queued messages of a range; a WM_QUIT is posted again and
// stops it.
void RemoveMessages(UINT AMin, UINT AMax);

// WM_NCCALCSIZE: the proposed rectangle without a frame of TopLeft and
// BottomRight thickness, never turned inside out.
void DeflateByNCArea(RECT& R, const TPoint& TopLeft, const TPoint& BottomRight);

// For a real WM_NCPAINT update region (not 0 or 1): selects it, moved to
// window coordinates, as the DC's clip region (the window's rectangle when
// that fails).
void SelectNCUpdateRgn(HWND Wnd, HDC DC, HRGN Rgn);
using TTBNCPaintProc = void (*)(HWND Wnd, HDC DC, void* AppData);
// Answers WM_PRINT for a window that paints its own frame (result 1).
void HandleWMPrint(HWND Wnd, TMessage& Message, TTBNCPaintProc NCPaint, void* AppData);
// XOR-draws a drag frame of thickness NewSize inside NewRect and erases the
// one of OldSize inside OldRect (either may be nullptr) in one pass.
void DrawHalftoneInvertRect(HDC DC, const RECT* NewRect, const RECT* OldRect, SIZE NewSize, SIZE OldSize);

int GetTextHeight(HDC DC);
// Width of S, without its accelerator markers when Prefix.
int GetTextWidth(HDC DC, const String& S, bool Prefix);
int GetTextExtentX(HDC DC, const String& S);
// The DC's font turned by 270 degrees.
TOwnedFont CreateRotatedFont(HDC DC);
// Draws Text top to bottom in R with the DC's font turned; honours
// DT_CENTER (centred along the text), DT_NOCLIP, DT_NOPREFIX,
// DT_END_ELLIPSIS and DT_HIDEPREFIX, and underlines the accelerator.
void DrawRotatedText(HDC DC, const String& Text, const RECT& R, UINT Format);

bool AreFlatMenusEnabled();
bool AreKeyboardCuesEnabled();
bool IsWindowsXP();
int GetMenuShowDelay();
int GetInputLocaleCodePage();
bool UsingMultipleMonitors();
RECT GetRectOfPrimaryMonitor(bool WorkArea);
RECT GetRectOfMonitorContainingRect(const RECT& R, bool WorkArea);
RECT GetRectOfMonitorContainingPoint(POINT P, bool WorkArea);
// The user's sound scheme gives the event a sound.
bool NeedToPlaySound(const wchar_t* Alias);
// Asks for leave (and hover) notices for Wnd; false when unavailable.
bool CallTrackMouseEvent(HWND Wnd, DWORD Flags);

// The font menus and toolbars use unless told otherwise: the system's menu
// font (nullptr before the screen object exists).
TFont* ToolbarSystemFont();

// NotifyWinEvent when the system has it.
void CallNotifyWinEvent(DWORD Event, HWND Wnd, LONG ObjectId, LONG ChildId);
