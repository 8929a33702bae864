#pragma once
// Small helpers shared by the files of TXmHexEdit; not part of its interface.
#include "gui/Graphics.h"

namespace xmhexedit {

constexpr int kClipChunk = 61440;

// Runs a clean-up on every exit path.
template <class F>
struct TFinally {
  F f;
  ~TFinally() { f(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

inline COLORREF Rgb(TColor c) { return ColorToRGB(c); }

}  // namespace xmhexedit
