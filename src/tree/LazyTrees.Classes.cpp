#include "tree/LazyTrees.Classes.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t Step = 4096;

template <class C>
void GrowBuffer(C*& start, C*& position, C*& end, size_t more) {
  size_t used = static_cast<size_t>(position - start);
  size_t capacity = static_cast<size_t>(end - start) + more;
  auto* block = static_cast<C*>(std::realloc(start, capacity * sizeof(C)));
  if (!block) throw EOutOfMemory(L"Out of memory");
  start = block;
  position = block + used;
  end = block + capacity;
}

size_t RoundUp(size_t n) { return (n + Step - 1) / Step * Step; }
}  // namespace

TBufferedString::~TBufferedString() { std::free(start_); }

void TBufferedString::Grow(size_t characters) { GrowBuffer(start_, position_, end_, characters); }

void TBufferedString::Add(std::wstring_view s) {
  if (s.empty()) return;
  if (s.size() >= static_cast<size_t>(end_ - position_)) Grow(RoundUp(s.size()));
  std::memcpy(position_, s.data(), s.size() * sizeof(wchar_t));
  position_ += s.size();
}

void TBufferedString::AddNewLine() {
  if (end_ - position_ <= 4) Grow(Step);
  *position_++ = L'\r';
  *position_++ = L'\n';
}

TBufferedRawByteString::~TBufferedRawByteString() { std::free(start_); }

void TBufferedRawByteString::Grow(size_t bytes) { GrowBuffer(start_, position_, end_, bytes); }

void TBufferedRawByteString::Add(std::string_view s) {
  if (s.empty()) return;
  if (s.size() >= static_cast<size_t>(end_ - position_)) Grow(RoundUp(s.size()));
  std::memcpy(position_, s.data(), s.size());
  position_ += s.size();
}

void TBufferedRawByteString::AddNewLine() {
  if (end_ - position_ <= 2) Grow(Step);
  *position_++ = '\r';
  *position_++ = '\n';
}
