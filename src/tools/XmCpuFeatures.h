#pragma once
// Processor features the checksum code can use, detected once. The
// accelerated paths can be switched off to run (and test) the portable ones.
struct TCpuFeatures {
  bool SHA = false;     // SHA-1 and SHA-256 instructions
  bool PCLMUL = false;  // carry-less multiplication
  bool SSE42 = false;   // the CRC-32C instruction
  bool AVX2 = false;    // 256-bit integer vectors, with BMI2's rotations
};

// What the processor offers.
const TCpuFeatures& DetectedCpuFeatures();
// What the checksum code uses now: the detected features, or none while the
// accelerated paths are switched off.
TCpuFeatures UsableCpuFeatures();
// Switches the accelerated paths on (default) or off; returns the old state.
bool SetAcceleratedPathsEnabled(bool enabled);
// Limits the accelerated paths to some of the detected features (to run one
// path on its own); returns the old limit. Everything by default.
TCpuFeatures SetAllowedCpuFeatures(const TCpuFeatures& allowed);
