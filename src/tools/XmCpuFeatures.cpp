#include "tools/XmCpuFeatures.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

TCpuFeatures Detect() {
  TCpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    f.PCLMUL = (c >> 1) & 1;
    f.SSE42 = (c >> 20) & 1;
    const bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
    // The system must save the 256-bit registers on a task switch.
    bool ymmSaved = false;
    if ((c >> 27) & 1) {
      unsigned lo, hi;
      __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
      ymmSaved = (lo & 6) == 6;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
      f.SHA = ((b >> 29) & 1) && ssse3 && sse41;
      f.AVX2 = ((b >> 5) & 1) && ((b >> 8) & 1) && ymmSaved;
    }
  }
#endif
  return f;
}

std::atomic<bool> g_enabled{true};
TCpuFeatures g_allowed{true, true, true, true};

}  // namespace

const TCpuFeatures& DetectedCpuFeatures() {
  static const TCpuFeatures features = Detect();
  return features;
}

TCpuFeatures UsableCpuFeatures() {
  if (!g_enabled) return TCpuFeatures{};
  const TCpuFeatures& d = DetectedCpuFeatures();
  return {d.SHA && g_allowed.SHA, d.PCLMUL && g_allowed.PCLMUL, d.SSE42 && g_allowed.SSE42, d.AVX2 && g_allowed.AVX2};
}

TCpuFeatures SetAllowedCpuFeatures(const TCpuFeatures& allowed) {
  const TCpuFeatures old = g_allowed;
  g_allowed = allowed;
  return old;
}

bool SetAcceleratedPathsEnabled(bool enabled) { return g_enabled.exchange(enabled); }
