#pragma once
// Small helpers shared by the files of TXmHexEdit; not part of its interface.
#include <exception>

#include "gui/Graphics.h"

namespace xmhexedit {

constexpr int kClipChunk = 61440;

// Runs a clean-up on every exit path. A clean-up that fails while an error
// is already on its way is dropped (the first error is the one to report);
// otherwise its error goes on to the caller instead of ending the program.
template <class F>
struct TFinally {
  F f;
  int pending = std::uncaught_exceptions();
  ~TFinally() noexcept(false) {
    if (std::uncaught_exceptions() > pending) {
      try {
        f();
      } catch (...) {
      }
    } else {
      f();
    }
  }
};
template <class F>
TFinally(F) -> TFinally<F>;

inline COLORREF Rgb(TColor c) { return ColorToRGB(c); }

}  // namespace xmhexedit
