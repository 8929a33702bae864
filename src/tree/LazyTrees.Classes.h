#pragma once
// Growable string builders for the content exporters, and a thin
// re-entrant lock.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/SysUtils.h"

// Builds a UTF-16 string; the buffer grows in steps of 4096 characters.
class TBufferedString {
 public:
  TBufferedString() = default;
  ~TBufferedString();
  TBufferedString(const TBufferedString&) = delete;
  TBufferedString& operator=(const TBufferedString&) = delete;
  void Add(std::wstring_view s);
  void AddNewLine();
  String AsString() const { return String(start_, static_cast<size_t>(position_ - start_)); }
  size_t Capacity() const { return static_cast<size_t>(end_ - start_); }

 private:
  void Grow(size_t characters);
  wchar_t* start_ = nullptr;
  wchar_t* position_ = nullptr;
  wchar_t* end_ = nullptr;
};

// The same for 8-bit text, counted in bytes.
class TBufferedRawByteString {
 public:
  TBufferedRawByteString() = default;
  ~TBufferedRawByteString();
  TBufferedRawByteString(const TBufferedRawByteString&) = delete;
  TBufferedRawByteString& operator=(const TBufferedRawByteString&) = delete;
  void Add(std::string_view s);
  void AddNewLine();
  std::string AsString() const { return std::string(start_, static_cast<size_t>(position_ - start_)); }
  size_t Capacity() const { return static_cast<size_t>(end_ - start_); }

 private:
  void Grow(size_t bytes);
  char* start_ = nullptr;
  char* position_ = nullptr;
  char* end_ = nullptr;
};

// A re-entrant lock (the tree's image loading).
class TCriticalSection {
 public:
  void Enter() { section_.lock(); }
  void Leave() { section_.unlock(); }

 private:
  std::recursive_mutex section_;
};
