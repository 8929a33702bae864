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
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) f.SHA = ((b >> 29) & 1) && ssse3 && sse41;
  }
#endif
  return f;
}

std::atomic<bool> g_enabled{true};

}  // namespace

const TCpuFeatures& DetectedCpuFeatures() {
  static const TCpuFeatures features = Detect();
  return features;
}

TCpuFeatures UsableCpuFeatures() { return g_enabled ? DetectedCpuFeatures() : TCpuFeatures{}; }

bool SetAcceleratedPathsEnabled(bool enabled) { return g_enabled.exchange(enabled); }
