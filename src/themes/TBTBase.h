#pragma once
// What the portable theme code shares with the Windows build: the Win32
// rectangle, point, size and window handle, and TColor with the colour
// constants. On Windows these are the system's and the GUI library's own;
// the native build gets the same layouts and values (rectangles and points
// are the toolbar framework's), so one source serves both.
#include <cstdint>

#ifdef _WIN32
#include <windows.h>

#include "gui/Graphics.h"
#else
#include "toolbar/TBTypes.h"

// The toolbar framework's rectangle and point, so that portable theme code
// and the framework's portable records meet without conversions.
using RECT = TRect;
using POINT = TPoint;
struct SIZE {
  int32_t cx, cy;
};
using HWND = struct HWND__*;

using TColor = int32_t;
constexpr TColor clSystemColor = static_cast<int32_t>(0xFF000000);
constexpr TColor clBlack = 0x000000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
// System colours by their COLOR_ index.
constexpr TColor clScrollBar = clSystemColor | 0, clMenu = clSystemColor | 4, clWindow = clSystemColor | 5,
                 clWindowFrame = clSystemColor | 6, clMenuText = clSystemColor | 7,
                 clWindowText = clSystemColor | 8, clCaptionText = clSystemColor | 9,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                 clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                 clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                 clInactiveCaptionText = clSystemColor | 19, clBtnHighlight = clSystemColor | 20,
                 clHotLight = clSystemColor | 26;
#endif
