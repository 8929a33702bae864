#pragma once
// The needles of the file search benchmark and of its native reference:
// both take the first candidate the file does not hold, folded, so both
// search for the same bytes.
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> FileSearchNeedle(size_t n, unsigned attempt) {
  std::mt19937 rng(static_cast<unsigned>(n) * 1000 + attempt);
  std::vector<uint8_t> p(n);
  for (auto& b : p) b = static_cast<uint8_t>(rng() & 0xFF);
  return p;
}
