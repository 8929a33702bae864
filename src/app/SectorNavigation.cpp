/*
 * Works out sector moves by arithmetic alone, giving a caret offset and the offset whose row goes
 * to the top. Both target functions return nothing when there is no place to go, so the caller
 * leaves the caret alone.
 */
#include "app/SectorNavigation.h"

#include <algorithm>
#include <cmath>

#include "rtl/SysUtils.h"

int64_t SectorCount(int64_t dataSize, int64_t sectorSize) {
  if (sectorSize <= 0 || dataSize <= 0) return 0;
  return CeilDiv(dataSize, sectorSize);
}

std::optional<TSectorTarget> SectorStepTarget(TSectorStep step, int64_t caret, int64_t dataSize, int64_t sectorSize) {
  const int64_t n = SectorCount(dataSize, sectorSize);
  if (n == 0) return std::nullopt;
  const int64_t s = sectorSize, last = (n - 1) * s;
  caret = std::clamp<int64_t>(caret, 0, dataSize);
  switch (step) {
    case TSectorStep::First:
      return TSectorTarget{0, 0};
    case TSectorStep::Previous: {
      // Counts from the caret's own sector: with 512-byte sectors, 1100 goes to 512, and 700 to 0.
      int64_t c = std::max<int64_t>((caret / s - 1) * s, 0);
      return TSectorTarget{c, c};
    }
    case TSectorStep::Next: {
      int64_t c = (caret / s + 1) * s;
      // 1300 bytes in 512-byte sectors give last = 1024; from 1100, c would be 1536, so the caret
      // stays.
      if (c > last) return TSectorTarget{caret, last};
      return TSectorTarget{c, c};
    }
    case TSectorStep::Last:
      return TSectorTarget{last, last};
  }
  return std::nullopt;
}

std::optional<TSectorTarget> SectorNumberTarget(double value, double minValue, double maxValue, int64_t dataSize,
                                                int64_t sectorSize) {
  // Written as a negated range test so that NaN is refused too.
  if (sectorSize <= 0 || !(value >= minValue && value <= maxValue) || value < 0) return std::nullopt;
  double offset = std::trunc(value * static_cast<double>(sectorSize));
  // Converting a double beyond the int64_t range is undefined, so larger offsets stop here.
  if (!(offset < 9.2e18)) return std::nullopt;
  // Sector 3 of 1300 bytes at 512 gives 1536, cut to 1300.
  int64_t c = std::min<int64_t>(static_cast<int64_t>(offset), std::max<int64_t>(dataSize, 0));
  return TSectorTarget{c, c};
}
