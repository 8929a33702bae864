#pragma once
// Growable string builders for the content exporters, and a thin
// re-entrant lock.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/SysUtils.h"

// Builds a string of C piece by piece; the buffer grows in steps of 4096
// characters, so that long texts are not copied for every piece.
template <class C>
class TBufferedText {
 public:
  TBufferedText() = default;
  ~TBufferedText();
  TBufferedText(const TBufferedText&) = delete;
  TBufferedText& operator=(const TBufferedText&) = delete;
  void Add(std::basic_string_view<C> s);
  void AddNewLine();
  std::basic_string<C> AsString() const { return std::basic_string<C>(start_, static_cast<size_t>(position_ - start_)); }
  size_t Capacity() const { return static_cast<size_t>(end_ - start_); }

 private:
  void Grow(size_t characters);
  C* start_ = nullptr;
  C* position_ = nullptr;
  C* end_ = nullptr;
};
extern template class TBufferedText<wchar_t>;
extern template class TBufferedText<char>;

// UTF-16 text, and 8-bit text counted in bytes.
using TBufferedString = TBufferedText<wchar_t>;
using TBufferedRawByteString = TBufferedText<char>;

// A re-entrant lock (the tree's image loading).
class TCriticalSection {
 public:
  void Enter() { section_.lock(); }
  void Leave() { section_.unlock(); }

 private:
  std::recursive_mutex section_;
};
