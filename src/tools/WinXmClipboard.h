#pragma once
// The clipboard side of the exporters: a memory stream in movable global
// memory that the clipboard can take over, with bytes that always follow the
// data (the terminating NUL of a clipboard text).
#include <windows.h>

#include <vector>

#include "rtl/Classes.h"

class TGlobalShareMemoryStream : public TStream {
 public:
  ~TGlobalShareMemoryStream() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t newSize) override;

  // Keeps a copy of the trailer and places it behind the data.
  void SetTrailer(const std::vector<uint8_t>& bytes);
  // Detaches the block (unlocked) for a new owner; the stream is empty then.
  HGLOBAL ReleaseMemory();
  const uint8_t* Memory() const { return memory_; }
  HGLOBAL Handle() const { return block_; }

 private:
  void SetCapacity(int64_t capacity);
  HGLOBAL block_ = nullptr;
  uint8_t* memory_ = nullptr;
  int64_t blockSize_ = 0;
  int64_t size_ = 0;
  int64_t position_ = 0;
  std::vector<uint8_t> trailer_;
};

// Holds the clipboard open for a scope; raises when another program keeps it.
class TClipboardSession {
 public:
  TClipboardSession();
  ~TClipboardSession() { CloseClipboard(); }
  TClipboardSession(const TClipboardSession&) = delete;
  TClipboardSession& operator=(const TClipboardSession&) = delete;
  // Hands a block to the clipboard; frees it and raises on failure.
  void Put(UINT format, HGLOBAL block);
};

// Puts a text on the clipboard as Unicode text.
void PutClipboardText(const String& text);
