#pragma once
// A source of a given size whose reads fail from a given offset on (the
// device gone in the middle of a copy, or at once).
#include <cstring>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

class TFailingStream : public TStream {
 public:
  TFailingStream(int64_t size, int64_t failAt) : size_(size), failAt_(failAt) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (position_ + count > failAt_) throw EReadError(L"the device is gone");
    memset(buffer, 7, count);
    position_ += count;
    return count;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    position_ = origin == soBeginning ? offset : origin == soCurrent ? position_ + offset : size_ + offset;
    return position_;
  }
  int64_t GetSize() override { return size_; }

 private:
  int64_t size_, failAt_, position_ = 0;
};
