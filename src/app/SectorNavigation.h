#pragma once
// Sector steps of disk and disk-image documents: where the caret goes and
// which offset's row becomes the top row. s is the sector size, n the number
// of sectors (the data size over s, rounded up), c the caret.
#include <cstdint>
#include <optional>

enum class TSectorStep : uint8_t { First, Previous, Next, Last };

struct TSectorTarget {
  int64_t Caret = 0;
  // The offset whose row becomes the top row.
  int64_t TopRowOffset = 0;
  bool operator==(const TSectorTarget&) const = default;
};

int64_t SectorCount(int64_t dataSize, int64_t sectorSize);
// First: 0. Previous: (c div s - 1) x s, at least 0. Next: (c div s + 1) x s
// unless beyond the last sector, where the caret stays and the last sector
// comes to the top. Last: (n - 1) x s. Nothing without a sector (an empty
// document) or without a sector size.
std::optional<TSectorTarget> SectorStepTarget(TSectorStep step, int64_t caret, int64_t dataSize, int64_t sectorSize);
// The sector number box: sector `value` (truncated) when it lies within the
// box's limits; the caret stops at the end of the data.
std::optional<TSectorTarget> SectorNumberTarget(double value, double minValue, double maxValue, int64_t dataSize,
                                                int64_t sectorSize);
