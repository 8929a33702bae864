#pragma once
// Copying a file's bytes from one open handle to another at the disk's
// speed: large blocks read and written at their offsets, and a sparse source
// copied sparse where the file system tells which ranges hold data.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct TFileRange {
  int64_t Offset = 0;
  int64_t Length = 0;
  bool operator==(const TFileRange&) const = default;
};

// The ranges of `file` (`size` bytes) that hold data, in order; nothing
// where the file system cannot tell.
using TAllocatedRangesQuery = std::function<std::optional<std::vector<TFileRange>>(HANDLE file, int64_t size)>;

// The system's answer (FSCTL_QUERY_ALLOCATED_RANGES).
std::optional<std::vector<TFileRange>> QueryAllocatedRanges(HANDLE file, int64_t size);

// Puts `query` in the system's place (tests: file systems that cannot
// tell); an empty one restores the system's. Returns the one replaced.
TAllocatedRangesQuery SetAllocatedRangesQuery(TAllocatedRangesQuery query);

// Bytes copied between progress reports.
constexpr int64_t kFileCopyBlockSize = int64_t(4) << 20;
// Bytes read and written at a time; a block is copied in pieces.
constexpr int64_t kFileCopyPieceSize = int64_t(512) << 10;

// Copies the first `size` bytes of `source` onto `target` (empty, open for
// writing; it ends up `size` bytes long). When the source has holes and the
// target can be made sparse, only the ranges holding data are read; pieces
// of zeros are not written. `onProgress` gets the bytes done so far (holes
// included) after each block; it may throw to stop. The source's file
// position is left where it was. Read and write failures raise the system's
// error.
void CopyFileData(HANDLE source, HANDLE target, int64_t size, const std::function<void(int64_t done)>& onProgress);
