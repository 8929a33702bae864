/*
 * Presents another process's address space as a stream. The constructor walks the process region
 * by region into a gapless, ascending table, and the stream size is the end of that table. Reads,
 * writes and skips look up the position's region there and judge access by its protection, while
 * the bytes themselves go through the access object. The table is a snapshot: until Refresh takes
 * it again, a region may have changed, so a transfer can fail even where the table allows it.
 */
#include "data/XmProcessMemory.h"

#include <algorithm>
#include <climits>

#include "data/DataStrings.h"

namespace {

constexpr int64_t kPageSize = 4096;
// Largest size the stream can stand for: positions stay below INT64_MAX.
constexpr int64_t kMaxLargestAddress = INT64_MAX - 1;
// Reported when a write call gives no error yet copied too few bytes.
constexpr uint32_t kErrorPartialCopy = 299;

}  // namespace

bool IsReadableProtection(uint32_t p) {
  using namespace memprot;
  // Execute alone (0x10) does not count as readable, and a guard flag rules out the rest: 0x104 is
  // ReadWrite with Guard and gives false.
  return !(p & Guard) && (p & (ReadOnly | ReadWrite | WriteCopy | ExecuteRead | ExecuteReadWrite | ExecuteWriteCopy));
}

bool IsWritableProtection(uint32_t p) {
  using namespace memprot;
  return !(p & Guard) && (p & (ReadWrite | WriteCopy | ExecuteReadWrite | ExecuteWriteCopy));
}

TForeignMemoryStream::TForeignMemoryStream(uint32_t processId, std::unique_ptr<TMemoryAccess> access)
    : TSectionStream(false), ProcessID(processId), access_(std::move(access)) {
  // Comes before the first use of access_, which may be null when the id is 0.
  if (processId == 0) throw EMemoryStreamCreateError(LoadStr(SProcessIdZero));
  // LargestAddress chooses by bitness, so this must be set before the table is built.
  bitness_ = access_->Bitness();
  size_ = BuildRegionTable();
  access_->WatchExit([this] {
    exited_ = true;
    if (OnProcessExit) OnProcessExit(this);
  });
}

TForeignMemoryStream::~TForeignMemoryStream() {
  // The wait ends with the access, before the stream it calls is gone; an
  // exit noticed meanwhile is no longer passed on.
  OnProcessExit = nullptr;
  access_.reset();
}

int64_t TForeignMemoryStream::LargestAddress() const {
  int64_t largest;
  switch (bitness_) {
    case pb32:
      largest = 0xFFFFFFFFll;
      break;
    case pb64:
      largest = access_->HighestApplicationAddress();
      break;
    default:
      throw EMemoryStreamError(LoadStr(SUnknownAddressSpace));
  }
  if (largest < 0 || largest > kMaxLargestAddress)
    throw EMemoryStreamError(Format(LoadStr(SAddressSpaceTooLarge), {largest, kMaxLargestAddress}));
  return largest;
}

int64_t TForeignMemoryStream::BuildRegionTable() {
  const int64_t largest = LargestAddress();
  std::vector<TMemoryRegion> table;
  int64_t a = 0;
  while (a <= largest) {
    TMemoryAccess::TRegionInfo info;
    if (!access_->Query(a, info)) break;
    // An answer that does not move on (or overflows) ends the walk.
    if (info.Size <= 0 || info.Base > INT64_MAX - info.Size) break;
    int64_t last = info.Base + info.Size - 1;
    if (last < a) break;
    // The table stays contiguous: a gap the system skipped counts as free.
    if (info.Base > a) table.push_back({a, info.Base - 1, memprot::NoAccess});
    // A region that begins before the address asked for is trimmed, so entries do not overlap.
    // Asking at 0x10000 and getting base 0x12000, size 0x1000 adds 0x10000..0x11FFF as NoAccess,
    // then 0x12000..0x12FFF.
    table.push_back({std::max(info.Base, a), last, info.Committed ? info.Protection : memprot::NoAccess});
    if (last == INT64_MAX) break;
    a = last + 1;
  }
  // When the walk finds nothing, the old size stays as one NoAccess region; in the constructor
  // size_ is still 0, which gives 0..-1 and an empty stream.
  if (table.empty()) table.push_back({0, size_ - 1, memprot::NoAccess});
  // Replaced only once complete, so an exception on the way keeps the old table. References from
  // GetMemoryRegions become invalid here.
  regions_ = std::move(table);
  return regions_.back().Last + 1;
}

void TForeignMemoryStream::Refresh() {
  position_ = 0;
  size_ = BuildRegionTable();
}

const TMemoryRegion& TForeignMemoryStream::GetMemoryRegions(int index) const {
  if (index < 0 || index >= GetMemoryRegionCount()) throw EListError(Format(LoadStr(1004), {index}));
  return regions_[static_cast<size_t>(index)];
}

size_t TForeignMemoryStream::RegionIndexOf(int64_t address) const {
  if (address < 0 || address >= size_) throw EMemoryStreamError(LoadStr(SMemoryAddressOutOfRange));
  // Finds the first region starting after the address and steps back one: with starts 0, 0x1000
  // and 0x3000, address 0x2FFF gives index 1.
  auto it = std::upper_bound(regions_.begin(), regions_.end(), address,
                             [](int64_t a, const TMemoryRegion& r) { return a < r.Start; });
  if (it == regions_.begin() || address > std::prev(it)->Last)
    throw EMemoryStreamError(LoadStr(SMemoryTableCorrupted));
  return static_cast<size_t>(std::prev(it) - regions_.begin());
}

bool TForeignMemoryStream::Acceptable(const TMemoryRegion& r, bool needRead, bool needWrite) const {
  return (!needRead || IsReadableProtection(r.Protection)) && (!needWrite || IsWritableProtection(r.Protection));
}

void TForeignMemoryStream::ReadChunk(int64_t address, uint8_t* buffer, int64_t count) {
  // An ended process has no memory left to read.
  if (exited_) return AddSection(address, count);
  int64_t p = address, end = address + count;
  while (p < end) {
    size_t done = 0;
    uint32_t err = access_->ReadMemory(p, buffer + (p - address), static_cast<size_t>(end - p), done);
    if (err == 0 && static_cast<int64_t>(done) == end - p) return;
    // The page that failed is listed; the read goes on after it.
    p += std::min<int64_t>(static_cast<int64_t>(done), end - p);
    // Reading 0x3000 bytes from 0x1000 with 0x1800 copied stops at 0x2800; 0x2800..0x2FFF is
    // listed and reading resumes at 0x3000. Each round ends at a page boundary or at the end, so
    // the loop cannot stall.
    int64_t next = std::min(end, (p / kPageSize + 1) * kPageSize);
    AddSection(p, next - p);
    p = next;
  }
}

int32_t TForeignMemoryStream::Read(void* buffer, int32_t count) {
  sections_.clear();
  if (position_ < 0 || count <= 0 || position_ >= size_) return 0;
  int64_t n = std::min<int64_t>(count, size_ - position_);
  auto* out = static_cast<uint8_t*>(buffer);
  // Counts the unaccessible bytes too. Nothing here fills their places in the buffer, so the
  // caller must consult the sections.
  const int32_t result = static_cast<int32_t>(n);
  for (size_t i = RegionIndexOf(position_); n > 0 && position_ < size_;) {
    const TMemoryRegion& r = regions_[i++];
    int64_t chunk = std::min(r.Last - position_ + 1, n);
    if (IsReadableProtection(r.Protection)) {
      // Readable regions that follow each other are read in one call: each
      // call costs a trip into the other process.
      while (chunk < n && i < regions_.size() && IsReadableProtection(regions_[i].Protection))
        chunk += std::min(regions_[i].Last - regions_[i].Start + 1, n - chunk), ++i;
      ReadChunk(position_, out, chunk);
    } else {
      AddSection(position_, chunk);
    }
    position_ += chunk;
    out += chunk;
    n -= chunk;
  }
  return result;
}

int32_t TForeignMemoryStream::Write(const void* buffer, int32_t count) {
  sections_.clear();
  if (position_ < 0 || count <= 0) return 0;
  if (position_ + count > size_) throw EMemoryStreamError(LoadStr(SStreamSizeFixed));
  const int64_t end = position_ + count;
  // Nothing is written when any byte cannot be: the caller keeps its edits.
  for (size_t i = RegionIndexOf(position_); i < regions_.size() && regions_[i].Start < end; ++i)
    if (!IsWritableProtection(regions_[i].Protection))
      throw EMemoryStreamError(Format(LoadStr(SMemoryNotWritable), {std::max(regions_[i].Start, position_)}));
  size_t done = 0;
  // One call covers the whole range. It may fail after some bytes have reached the process, and
  // position_ then stays put.
  uint32_t err = access_->WriteMemory(position_, buffer, static_cast<size_t>(count), done);
  if (err != 0 || done < static_cast<size_t>(count)) {
    // Raised, not passed over: a save that reported success while the
    // process kept its old bytes would mislead the user.
    int64_t at = position_ + static_cast<int64_t>(std::min<size_t>(done, static_cast<size_t>(count)));
    throw EMemoryStreamError(
        Format(LoadStr(SMemoryWriteFailed), {at, SysErrorMessage(err ? err : kErrorPartialCopy)}));
  }
  position_ = end;
  return count;
}

int64_t TForeignMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t p = origin == soBeginning ? offset : origin == soCurrent ? position_ + offset : size_ + offset;
  position_ = std::clamp<int64_t>(p, 0, size_);
  return position_;
}

int64_t TForeignMemoryStream::SkipUnAccessibleForward(bool needRead, bool needWrite) {
  CheckSkipPosition(position_, size_);
  const int64_t old = position_;
  if (position_ == size_) return 0;
  for (size_t i = RegionIndexOf(position_); i < regions_.size(); ++i) {
    if (Acceptable(regions_[i], needRead, needWrite)) break;
    // If no later region is acceptable, this ends at size_.
    position_ = regions_[i].Last + 1;
  }
  return position_ - old;
}

int64_t TForeignMemoryStream::SkipUnAccessibleBackward(bool needRead, bool needWrite) {
  CheckSkipPosition(position_, size_);
  const int64_t old = position_;
  if (position_ < 1) return 0;
  // The byte before the position decides, and the + 1 is undone by the i-- in the test. From
  // 0x3000, with 0x2000..0x2FFF refused and the region below accepted, the position becomes 0x2000
  // and the result 0x1000.
  for (size_t i = RegionIndexOf(position_ - 1) + 1; i-- > 0;) {
    if (Acceptable(regions_[i], needRead, needWrite)) break;
    position_ = regions_[i].Start;
  }
  return old - position_;
}

void TForeignMemoryStream::DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) {
  CheckSectionRange(position_, count);
  sections_.clear();
  count = std::min(count, size_ - position_);
  if (count <= 0) return;
  for (size_t i = RegionIndexOf(position_); count > 0; ++i) {
    const TMemoryRegion& r = regions_[i];
    int64_t chunk = std::min(r.Last - position_ + 1, count);
    if (!Acceptable(r, needRead, needWrite)) AddSection(position_, chunk);
    // The position ends behind the examined range, so a caller that wants to read it must seek
    // back. Only the table is asked; no memory is read.
    position_ += chunk;
    count -= chunk;
  }
}
