#pragma once
// The reference the search tests compare with.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/XmStreams.h"

// Every non-overlapping match in the direction of the search, by comparing
// the characters at every place (the last and the first first, only to keep
// the test quick).
inline std::vector<int64_t> NaiveFindAll(const std::vector<uint8_t>& data, const std::vector<uint8_t>& pattern,
                                         const TCharMap& map, bool backward, int64_t start) {
  const int64_t n = static_cast<int64_t>(pattern.size()), size = static_cast<int64_t>(data.size());
  std::vector<wchar_t> text(data.size()), chars(pattern.size());
  for (size_t i = 0; i < data.size(); ++i) text[i] = map[data[i]];
  for (size_t i = 0; i < pattern.size(); ++i) chars[i] = map[pattern[i]];
  auto matchAt = [&](int64_t i) {
    const wchar_t* t = &text[size_t(i)];
    return t[n - 1] == chars.back() && t[0] == chars[0] &&
           std::memcmp(t, chars.data(), size_t(n) * sizeof(wchar_t)) == 0;
  };
  std::vector<int64_t> hits;
  if (!backward) {
    for (int64_t i = start; i + n <= size;) i = matchAt(i) ? (hits.push_back(i), i + n) : i + 1;
  } else {
    for (int64_t i = start - n; i >= 0;) i = matchAt(i) ? (hits.push_back(i), i - n) : i - 1;
  }
  return hits;
}
