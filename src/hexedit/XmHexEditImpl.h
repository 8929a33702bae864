#pragma once
// Small helpers shared by the files of TXmHexEdit; not part of its interface.

#include "gui/Graphics.h"
#include "rtl/ScopeExit.h"

namespace xmhexedit {

constexpr int kClipChunk = 61440;

inline COLORREF Rgb(TColor c) { return ColorToRGB(c); }

}  // namespace xmhexedit
