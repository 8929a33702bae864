/*
 * Implements a character buffer held by three pointers: its start, the write position and the end
 * of its capacity. The adding methods check for room first and call Grow, which may move the block
 * and therefore sets all three anew.
 */
#include "tree/LazyTrees.Classes.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t Step = 4096;
}

template <class C>
TBufferedText<C>::~TBufferedText() {
  std::free(start_);
}

template <class C>
void TBufferedText<C>::Grow(size_t characters) {
  size_t used = static_cast<size_t>(position_ - start_);
  size_t capacity = static_cast<size_t>(end_ - start_) + characters;
  auto* block = static_cast<C*>(std::realloc(start_, capacity * sizeof(C)));
  // A failed realloc leaves the old block alive and start_ still pointing to it, so the destructor
  // frees it.
  if (!block) throw EOutOfMemory(L"Out of memory");
  start_ = block;
  position_ = block + used;
  end_ = block + capacity;
}

template <class C>
void TBufferedText<C>::Add(std::basic_string_view<C> s) {
  if (s.empty()) return;
  // The growth is rounded up to whole steps: 5000 characters add 8192.
  if (s.size() >= static_cast<size_t>(end_ - position_)) Grow((s.size() + Step - 1) / Step * Step);
  std::memcpy(position_, s.data(), s.size() * sizeof(C));
  position_ += s.size();
}

template <class C>
void TBufferedText<C>::AddNewLine() {
  // Room for CR LF with some to spare: 4 characters, or 2 bytes.
  if (end_ - position_ <= (sizeof(C) == 1 ? 2 : 4)) Grow(Step);
  *position_++ = C('\r');
  *position_++ = C('\n');
}

template class TBufferedText<wchar_t>;
template class TBufferedText<char>;
