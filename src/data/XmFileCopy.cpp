#include "data/XmFileCopy.h"

#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "rtl/SysUtils.h"
#include "rtl/ScopeExit.h"

namespace {

TAllocatedRangesQuery& RangesQuery() {
  static TAllocatedRangesQuery query;
  return query;
}

// Reads and writes go on from the file's position: under Wine a read or
// write at an offset of its own costs a round trip to the Wine server
// besides the system's call, and those round trips took more time than
// the copying itself.
void SeekTo(HANDLE h, int64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) RaiseLastOSError();
}

void ReadNext(HANDLE h, uint8_t* buffer, DWORD count) {
  DWORD got = 0;
  if (!ReadFile(h, buffer, count, &got, nullptr)) RaiseLastOSError();
  // The file got shorter while it was copied.
  if (got != count) RaiseOSError(ERROR_HANDLE_EOF);
}

void WriteNext(HANDLE h, const uint8_t* buffer, DWORD count) {
  DWORD put = 0;
  if (!WriteFile(h, buffer, count, &put, nullptr)) RaiseLastOSError();
  if (put != count) RaiseOSError(ERROR_DISK_FULL);
}

// Whether `count` bytes are all zero; stops at the first 64 that are not.
bool AllZero(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    uint64_t word[8];
    memcpy(word, bytes + i, 64);
    if ((word[0] | word[1] | word[2] | word[3] | word[4] | word[5] | word[6] | word[7]) != 0) return false;
  }
  for (; i < count; ++i)
    if (bytes[i]) return false;
  return true;
}

// The ranges to copy: those holding data when the source has holes and the
// target could be made sparse, else the whole file.
std::vector<TFileRange> RangesToCopy(HANDLE source, HANDLE target, int64_t size) {
  const std::vector<TFileRange> whole{{0, size}};
  const TAllocatedRangesQuery& query = RangesQuery();
  auto reported = query ? query(source, size) : QueryAllocatedRanges(source, size);
  if (!reported) return whole;
  std::vector<TFileRange> ranges;
  int64_t allocated = 0;
  for (TFileRange r : *reported) {
    const int64_t start = std::max<int64_t>(r.Offset, 0), end = std::min(r.Offset + r.Length, size);
    if (end <= start) continue;
    // Ranges out of order or overlapping are no answer to trust.
    if (!ranges.empty() && start < ranges.back().Offset + ranges.back().Length) return whole;
    ranges.push_back({start, end - start});
    allocated += end - start;
  }
  if (allocated == size) return whole;
  DWORD unused = 0;
  if (!DeviceIoControl(target, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr)) return whole;
  return ranges;
}

}  // namespace

std::optional<std::vector<TFileRange>> QueryAllocatedRanges(HANDLE file, int64_t size) {
  std::vector<TFileRange> ranges;
  FILE_ALLOCATED_RANGE_BUFFER query{};
  query.Length.QuadPart = size;
  std::vector<FILE_ALLOCATED_RANGE_BUFFER> answer(256);
  while (query.Length.QuadPart > 0) {
    DWORD bytes = 0;
    const BOOL done = DeviceIoControl(file, FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, answer.data(),
                                      static_cast<DWORD>(answer.size() * sizeof answer[0]), &bytes, nullptr);
    if (!done && GetLastError() != ERROR_MORE_DATA) return std::nullopt;
    const size_t count = bytes / sizeof answer[0];
    for (size_t i = 0; i < count; ++i) ranges.push_back({answer[i].FileOffset.QuadPart, answer[i].Length.QuadPart});
    if (done) break;
    // More to come: ask again from the end of the last range.
    if (count == 0) return std::nullopt;
    const int64_t next = ranges.back().Offset + ranges.back().Length;
    if (next <= query.FileOffset.QuadPart) return std::nullopt;
    query.Length.QuadPart -= next - query.FileOffset.QuadPart;
    query.FileOffset.QuadPart = next;
  }
  return ranges;
}

TAllocatedRangesQuery SetAllocatedRangesQuery(TAllocatedRangesQuery query) {
  TAllocatedRangesQuery previous = std::move(RangesQuery());
  RangesQuery() = std::move(query);
  return previous;
}

void CopyFileData(HANDLE source, HANDLE target, int64_t size, const std::function<void(int64_t done)>& onProgress) {
  LARGE_INTEGER here{}, zero{};
  const bool positioned = SetFilePointerEx(source, zero, &here, FILE_CURRENT);
  // The copy moves the file position: the owner gets it back.
  TScopeExit restore{[&] {
    if (positioned) SetFilePointerEx(source, here, nullptr, FILE_BEGIN);
  }};
  const std::vector<TFileRange> ranges = RangesToCopy(source, target, size);
  // Sized first: what is not written reads as zeros, a sparse target keeps
  // its holes, and where the size is allocated at once a full disk shows
  // before anything is copied.
  LARGE_INTEGER end;
  end.QuadPart = size;
  if (!SetFilePointerEx(target, end, nullptr, FILE_BEGIN) || !SetEndOfFile(target)) RaiseLastOSError();
  // Each piece goes through a buffer small enough to stay in the processor's
  // cache between its read and its write: a buffer of whole blocks went out
  // to memory and back, and the copy ran at a fraction of cp's speed.
  const auto piece = static_cast<size_t>(std::min(kFileCopyPieceSize, std::max<int64_t>(size, 1)));
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[piece]);
  int64_t reported = -1, written = -1;
  for (const TFileRange& r : ranges) {
    SeekTo(source, r.Offset);
    for (int64_t at = r.Offset, rangeEnd = r.Offset + r.Length; at < rangeEnd;) {
      const int64_t blockEnd = std::min(at + kFileCopyBlockSize, rangeEnd);
      for (; at < blockEnd;) {
        const auto n = static_cast<DWORD>(std::min<int64_t>(static_cast<int64_t>(piece), blockEnd - at));
        ReadNext(source, buffer.get(), n);
        // The target, sized first, reads zeros where nothing was written;
        // left unwritten, a run of zeros stays a hole where the file system
        // makes one of it (Wine's, which cannot tell the source's holes).
        if (!AllZero(buffer.get(), n)) {
          if (written != at) SeekTo(target, at);
          WriteNext(target, buffer.get(), n);
          written = at + n;
        }
        at += n;
      }
      if (onProgress) onProgress(reported = at);
    }
  }
  // A hole at the end, or nothing to copy: the end is reported too.
  if (onProgress && reported != size) onProgress(size);
}
