/*
 * Builds clipboard data in a growable global memory stream, then hands the block to the system.
 * Callers set the trailer, write or export into the stream, and open a TClipboardSession after the
 * data is complete, so a failed or cancelled export does not empty the clipboard. ReleaseMemory
 * ends the stream's ownership; Put passes the block to the clipboard, or frees it when that fails.
 * A block that is not released goes with its stream.
 */
#include "tools/WinXmClipboard.h"

#include <cstring>

#include "data/XmClipboard.h"
#include "rtl/RtlStrings.h"
#include "tools/ToolsStrings.h"
#include "tools/XmHexExporter.h"

// The enumerators only: the namespace's TXmEncoding would clash with the
// data layer's in the next files of a unity batch.
using enum XmHexExporter::TXmEncoding;

TGlobalShareMemoryStream::~TGlobalShareMemoryStream() {
  if (block_) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
}

// With a two-byte trailer, capacity 10 gives a 12-byte block. Capacity 0 gives no block at all,
// trailer or not.
void TGlobalShareMemoryStream::SetCapacity(int64_t capacity) {
  if (capacity < 0) throw EInvalidArgument(LoadStr(SNewCapacityNegative));
  // The block is exactly the data and the trailer.
  const int64_t real = capacity > 0 ? capacity + static_cast<int64_t>(trailer_.size()) : 0;
  if (real != blockSize_) {
    if (real == 0) {
      GlobalUnlock(block_);
      GlobalFree(block_);
      block_ = nullptr;
      memory_ = nullptr;
    } else {
      HGLOBAL block;
      if (block_) {
        // Reallocation may move the block, so the old address is given up here and the lock taken
        // anew afterwards.
        GlobalUnlock(block_);
        block = GlobalReAlloc(block_, static_cast<SIZE_T>(real), GMEM_MOVEABLE);
        if (!block) {
          memory_ = static_cast<uint8_t*>(GlobalLock(block_));  // the old block stays valid
          throw EStreamError(LoadStr(SMemoryStreamError));
        }
      } else {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(real));
        if (!block) throw EStreamError(LoadStr(SMemoryStreamError));
      }
      block_ = block;
      memory_ = static_cast<uint8_t*>(GlobalLock(block_));
    }
    blockSize_ = real;
  }
  // Done even when the block size is unchanged, as the trailer's bytes may differ. When the data
  // grows, Write then covers the old trailer with data.
  if (memory_ && !trailer_.empty()) std::memcpy(memory_ + capacity, trailer_.data(), trailer_.size());
}

void TGlobalShareMemoryStream::SetSize(int64_t newSize) {
  // Comes first because it may throw: size_ then still matches the old block.
  SetCapacity(newSize);
  size_ = newSize;
  if (position_ > size_) position_ = size_;
}

void TGlobalShareMemoryStream::SetTrailer(const std::vector<uint8_t>& bytes) {
  trailer_ = bytes;
  // Same data size, but the block is resized for the new trailer.
  SetSize(size_);
}

int32_t TGlobalShareMemoryStream::Read(void* buffer, int32_t count) {
  // The limit is size_, so the trailer is not read as data.
  if (count <= 0 || position_ >= size_) return 0;
  const int64_t n = std::min<int64_t>(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t TGlobalShareMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  if (end > size_) SetSize(end);
  std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

// A position before the start becomes 0; one past the end is kept, where Read returns 0 and Write
// enlarges the stream.
int64_t TGlobalShareMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t p = origin == soBeginning ? offset : origin == soCurrent ? position_ + offset : size_ + offset;
  position_ = p < 0 ? 0 : p;
  return position_;
}

// The caller must free the block or pass it on. Returns null for an empty stream; the trailer
// stays set for later writes.
HGLOBAL TGlobalShareMemoryStream::ReleaseMemory() {
  HGLOBAL block = block_;
  if (block) GlobalUnlock(block);
  block_ = nullptr;
  memory_ = nullptr;
  blockSize_ = size_ = position_ = 0;
  return block;
}

TClipboardSession::TClipboardSession() {
  // A throw here skips the destructor, so a clipboard that was not opened is not closed.
  if (!OpenClipboardWithin(nullptr, ClipboardCommandPatience)) throw EHexExporterError(LoadStr(SClipboardOpenError));
  EmptyClipboard();
}

void TClipboardSession::Put(UINT format, HGLOBAL block) {
  if (!SetClipboardData(format, block)) {
    // Saved before GlobalFree can overwrite it. On success the system owns the block, and the
    // caller must not touch it again.
    const DWORD error = GetLastError();
    GlobalFree(block);
    RaiseOSError(error);
  }
}

void PutClipboardText(const String& text) {
  TGlobalShareMemoryStream stream;
  // Two zero bytes are one UTF-16 NUL: "AB" makes a block of 4 + 2 bytes.
  stream.SetTrailer({0, 0});
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * sizeof(wchar_t)));
  TClipboardSession clipboard;
  clipboard.Put(CF_UNICODETEXT, stream.ReleaseMemory());
}

// --- The exporters' clipboard paths ---------------------------------------------
void TXmCustomHexExporter::CopyToClipboard() {
  TGlobalShareMemoryStream stream;
  stream.SetTrailer({0, 0});
  ExportToStream(&stream, ecUTF16LE, false);
  // A cancelled run leaves the clipboard as it was: a half copy would replace
  // the user's data with a fragment.
  if (cancelled_ || stream.GetSize() == 0) return;
  TClipboardSession clipboard;
  clipboard.Put(CF_UNICODETEXT, stream.ReleaseMemory());
}

void TXmHexViewExporter::CopyToClipboard() {
  TGlobalShareMemoryStream text, native;
  text.SetTrailer({0, 0});
  // The NUL is encoded like the text, so the terminator has the width the native encoding needs.
  const std::string nul = EncodeText(std::wstring_view(L"\0", 1), NativeEncoding);
  native.SetTrailer(std::vector<uint8_t>(nul.begin(), nul.end()));
  cancelled_ = false;
  WriteView(&text, &native, ecUTF16LE, NativeEncoding, false, HasBOM(NativeEncoding));
  const bool putNative = (exportFormats_ & efNative) && native.GetSize() > 0;
  const bool putText = (exportFormats_ & efText) && text.GetSize() > 0;
  // Cancelled: the clipboard keeps what the user had, not a fragment.
  if (cancelled_ || (!putNative && !putText)) return;
  TClipboardSession clipboard;
  // Formats are enumerated in the order they are put, so a reader that takes the first one it
  // knows meets the native one first.
  if (putNative) clipboard.Put(GetClipboardFormat(), native.ReleaseMemory());
  if (putText) clipboard.Put(CF_UNICODETEXT, text.ReleaseMemory());
}
