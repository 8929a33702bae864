/*
 * Serves byte reads and writes at any offset on devices that move whole sectors. A read is
 * answered from the sector window where it can be, and the rest goes through a scratch block or
 * straight into the caller's memory; a write reads its edge sectors, patches them and writes the
 * run back. Device failures travel as EOSError, which the read path turns into entries of
 * window_.BadSectors and from there into unaccessible sections. TLockableDriveStream gets a drive
 * from its factory in DoLock and takes the window back in DoUnlock, so the window outlives the
 * device handle.
 */
#include "data/XmDriveStreams.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/DataStrings.h"

namespace {

// Alignment of every TPageBuffer; the allocation and the release must both use it.
constexpr size_t kPage = 4096;
// Direct reads beyond the window go through a block of about this size.
constexpr int64_t kDirectBlock = 1 << 20;
// One device transfer moves at most this much.
constexpr int64_t kMaxTransfer = 1 << 30;
// Windows' seek error, raised when the device reports no error but stands at another offset than
// the one asked for.
constexpr uint32_t kErrorSeek = 25;

// The exception type matters: ReadRun catches EOSError alone to fall back to single sectors, so a
// device failure raised as another type would end the whole read.
[[noreturn]] void RaiseDeviceError(uint32_t code) { throw EOSError(SysErrorMessage(code), code); }

}  // namespace

// ---------------------------------------------------------------------------
// TPageBuffer

TPageBuffer::TPageBuffer(size_t size)
    : data_(static_cast<uint8_t*>(::operator new(std::max<size_t>(size, 1), std::align_val_t(kPage)))),
      size_(size) {}

// Memory from the aligned operator new must go back through the aligned delete with the same
// alignment.
TPageBuffer::~TPageBuffer() { ::operator delete(data_, std::align_val_t(kPage)); }

// ---------------------------------------------------------------------------
// TBadSectorList

std::vector<TSection>::const_iterator TBadSectorList::FirstEndingAfter(int64_t position) const {
  // Searching by range end works because the ranges are sorted and disjoint. Ends are exclusive:
  // with [0, 512) and [1024, 1536), position 512 yields the second range.
  return std::upper_bound(ranges_.begin(), ranges_.end(), position,
                          [](int64_t p, const TSection& r) { return p < r.Start + r.Length; });
}

// The pointer refers into ranges_, so it is valid only until the next Add, Remove or Clear.
const TSection* TBadSectorList::Find(int64_t position) const {
  auto it = FirstEndingAfter(position);
  return it != ranges_.end() && it->Start <= position ? &*it : nullptr;
}

// Keeps the list sorted, disjoint and merged, which the binary searches and the single lookup in
// the Skip methods rely on. With [0, 512) and [1024, 1536) listed, Add(512, 512) touches both and
// leaves the one range [0, 1536).
void TBadSectorList::Add(int64_t start, int64_t length) {
  if (length <= 0) return;
  int64_t end = start + length;
  // Ranges touching or overlapping the new one merge with it.
  auto first = std::lower_bound(ranges_.begin(), ranges_.end(), start,
                                [](const TSection& r, int64_t p) { return r.Start + r.Length < p; });
  auto last = first;
  while (last != ranges_.end() && last->Start <= end) {
    start = std::min(start, last->Start);
    end = std::max(end, last->Start + last->Length);
    ++last;
  }
  // Everything in [first, last) is absorbed into start and end by now; erase returns the place
  // where the merged range keeps the order.
  first = ranges_.erase(first, last);
  ranges_.insert(first, TSection{start, end - start});
}

// Cuts the span out of each range it meets, keeping what sticks out on either side: removing 512
// bytes at 512 from [0, 1536) leaves [0, 512) and [1024, 1536). Such a split adds one range, hence
// the extra place reserved.
void TBadSectorList::Remove(int64_t start, int64_t length) {
  if (length <= 0) return;
  int64_t end = start + length;
  std::vector<TSection> kept;
  kept.reserve(ranges_.size() + 1);
  for (const TSection& r : ranges_) {
    int64_t rEnd = r.Start + r.Length;
    if (rEnd <= start || r.Start >= end) {
      kept.push_back(r);
      continue;
    }
    if (r.Start < start) kept.push_back({r.Start, start - r.Start});
    if (rEnd > end) kept.push_back({end, rEnd - end});
  }
  ranges_ = std::move(kept);
}

// ---------------------------------------------------------------------------
// TDriveStream

TDriveStream::TDriveStream(const String& devicePath) : TSectionStream(false), DevicePath(devicePath) {}

// Must run before the first read, once the geometry is known. Mode and the bad sector list are
// left as they are.
void TDriveStream::InitWindow(uint32_t bytesPerSector, uint32_t capacity) {
  window_.BytesPerSector = bytesPerSector;
  window_.Capacity = capacity;
  window_.Buffer = std::make_unique<TPageBuffer>(capacity);
  window_.Start = -1;
  window_.Valid = 0;
}

// In small mode four sectors, such as 2048 bytes for 512-byte sectors, but no more than the window
// can hold. 0 means no read-ahead, and Read then goes to the device directly.
uint32_t TDriveStream::GetReadAheadSize() const {
  switch (window_.Mode) {
    case sbmSmall:
      return static_cast<uint32_t>(std::min<uint64_t>(window_.Capacity, 4ull * GetBytesPerSector()));
    case sbmFull:
      return window_.Capacity;
    default:
      return 0;
  }
}

// The fresh state keeps only the mode. Its capacity is 0, so this stream reads without a window
// until PutBuffer gives it one.
TSectorBufferState TDriveStream::TakeBuffer() {
  TSectorBufferState state = std::move(window_);
  window_ = TSectorBufferState();
  window_.Mode = state.Mode;
  return state;
}

// Replaces the whole state, mode and bad sectors included. The caller must have checked that it
// fits this device's geometry, as DoLock does.
void TDriveStream::PutBuffer(TSectorBufferState&& state) { window_ = std::move(state); }

// The position is not clamped here; Read returns 0 for one outside the device, and Write returns 0
// for a negative one and raises past the end.
int64_t TDriveStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = size_ + offset; break;
  }
  return position_;
}

// Transfers in pieces of whole sectors up to kMaxTransfer. A piece that fails is read again one
// sector at a time; those that fail again are recorded, and zeroed only with zeroBad, otherwise
// their bytes in dest are unspecified. Start must be sector aligned.
void TDriveStream::ReadRun(int64_t start, uint8_t* dest, int64_t length, bool zeroBad) {
  const int64_t s = GetBytesPerSector();
  for (int64_t off = 0; off < length;) {
    int64_t n = std::min(length - off, kMaxTransfer / s * s);
    try {
      ReadSectors((start + off) / s, dest + off, static_cast<int32_t>(n));
    } catch (const EOSError&) {
      // Sector by sector, so that one bad sector costs only itself.
      for (int64_t o = off; o < off + n; o += s) {
        int64_t len = std::min(s, off + n - o);
        try {
          ReadSectors((start + o) / s, dest + o, static_cast<int32_t>(len));
        } catch (const EOSError&) {
          window_.BadSectors.Add(start + o, len);
          if (zeroBad) std::memset(dest + o, 0, static_cast<size_t>(len));
        }
      }
    }
    off += n;
  }
}

void TDriveStream::ReadDeviceRange(int64_t start, uint8_t* dest, int64_t length, bool zeroBad) {
  std::vector<TSection> known;
  // Copied first, because ReadRun may add to the list and so invalidate the iterators ForEachIn
  // walks with.
  window_.BadSectors.ForEachIn(start, length, [&](int64_t a, int64_t n) { known.push_back({a, n}); });
  int64_t p = start;
  // Reads only the gaps between known bad ranges: for [0, 2048) with [512, 1024) bad, it reads [0,
  // 512) and then [1024, 2048). Skipping them spares the device's slow retries.
  for (const TSection& b : known) {
    if (b.Start > p) ReadRun(p, dest + (p - start), b.Start - p, zeroBad);
    if (zeroBad) std::memset(dest + (b.Start - start), 0, static_cast<size_t>(b.Length));
    p = b.Start + b.Length;
  }
  if (p < start + length) ReadRun(p, dest + (p - start), start + length - p, zeroBad);
}

// For ranges that start or end inside a sector, or whose target is not aligned. With 512-byte
// sectors, 100 bytes at 1000 need a block of 1024 bytes, read from offset 512, of which CopyOut
// takes the bytes from 488 on.
void TDriveStream::ReadThroughBlock(uint8_t* dest, int64_t position, int64_t count) {
  if (count <= 0) return;
  const int64_t s = GetBytesPerSector();
  const int64_t blockSize =
      std::min(std::max(s, kDirectBlock / s * s), CeilDiv(position - position / s * s + count, s) * s);
  std::unique_ptr<TPageBuffer> temporary;
  uint8_t* block = ScratchBlock(static_cast<size_t>(blockSize), temporary);
  for (int64_t p = position, end = position + count; p < end;) {
    int64_t q = p / s * s, lead = p - q;
    int64_t take = std::min<int64_t>(end - p, blockSize - lead);
    // The last sector is cut at the device's end, so a device whose length is no sector multiple
    // is not asked for bytes beyond it.
    int64_t len = std::min(CeilDiv(lead + take, s) * s, size_ - q);
    ReadDeviceRange(q, block, len, true);
    CopyOut(dest + (p - position), p, take, block, q);
    p += take;
  }
}

void TDriveStream::ReadBeside(uint8_t* dest, int64_t position, int64_t count) {
  const int64_t s = GetBytesPerSector();
  const int64_t end = position + count;
  // The whole sectors in the middle go straight into the caller's memory
  // when it is aligned as the device needs: no copy through a block.
  const int64_t a = CeilDiv(position, s) * s, b = end / s * s;
  // For 3000 bytes at 1000 and 512-byte sectors, a is 1024 and b is 3584: 24 bytes of head, 2560
  // of middle and 416 of tail. When the range holds no whole sector, b - a is below s and it all
  // goes through the block.
  uint8_t* middle = dest + (a - position);
  if (b - a < s || reinterpret_cast<uintptr_t>(middle) % GetBytesPerSector() != 0) {
    ReadThroughBlock(dest, position, count);
    return;
  }
  ReadThroughBlock(dest, position, a - position);
  // No zeroing here: the bytes of failed sectors are reported as sections instead. CopyOut reports
  // them for head and tail, but the middle bypasses it, so the next line does it.
  ReadDeviceRange(a, middle, b - a, false);
  window_.BadSectors.ForEachIn(a, b - a, [&](int64_t x, int64_t n) { AddSection(x, n); });
  ReadThroughBlock(dest + (b - position), b, end - b);
}

// The result belongs to `temporary` or to the window state, so it is valid only while `temporary`
// lives and until the next call reuses the shared block. The shared block travels with the window
// from lock to lock.
uint8_t* TDriveStream::ScratchBlock(size_t size, std::unique_ptr<TPageBuffer>& temporary) {
  if (size > static_cast<size_t>(kDirectBlock)) {
    temporary = std::make_unique<TPageBuffer>(size);
    return temporary->Data();
  }
  if (!window_.Scratch) window_.Scratch = std::make_unique<TPageBuffer>(kDirectBlock);
  return window_.Scratch->Data();
}

// Callers pass an aligned start and a length within Capacity. Bad sectors do not make the load
// fail: they are zeroed in the buffer and listed, and CopyOut keeps them from being served as
// data.
void TDriveStream::LoadWindow(int64_t start, int64_t length) {
  // Empty while loading: a load that fails leaves no window claiming the range.
  window_.Start = -1;
  window_.Valid = 0;
  if (length <= 0) return;
  if (!window_.Buffer || window_.Buffer->Size() < static_cast<size_t>(length)) {
    KOV_ASSERT(window_.Capacity >= length);
    window_.Buffer = std::make_unique<TPageBuffer>(window_.Capacity);
  }
  ReadDeviceRange(start, window_.Buffer->Data(), length, true);
  window_.Start = start;
  window_.Valid = length;
}

// Copies the good stretches between bad ranges and leaves the caller's bytes for bad ones
// untouched. AddSection gets them in device order.
void TDriveStream::CopyOut(uint8_t* dest, int64_t position, int64_t count, const uint8_t* src, int64_t srcStart) {
  int64_t p = position;
  auto copy = [&](int64_t a, int64_t b) {
    if (a < b) std::memcpy(dest + (a - position), src + (a - srcStart), static_cast<size_t>(b - a));
  };
  window_.BadSectors.ForEachIn(position, count, [&](int64_t a, int64_t n) {
    copy(p, a);
    AddSection(a, n);
    p = a + n;
  });
  copy(p, position + count);
}

// Returns the bytes covered, not the bytes read well: the count and the new position include bad
// sectors, so callers must look at UnAccessibleSections. The count is cut at the end of the
// device.
int32_t TDriveStream::Read(void* buffer, int32_t count) {
  sections_.clear();
  const int64_t pos = position_;
  if (pos < 0 || count < 1 || pos >= size_) return 0;
  const int64_t n = std::min<int64_t>(count, size_ - pos);
  const int64_t s = GetBytesPerSector();
  const int64_t aligned = pos / s * s;
  // Bytes that the window can serve from pos on, 0 when pos lies outside it. Evaluated again after
  // a reload.
  auto buffered = [&]() -> int64_t {
    if (window_.Start < 0 || pos < window_.Start || pos >= window_.Start + window_.Valid) return 0;
    return std::min(window_.Start + window_.Valid - pos, n);
  };
  int64_t k = buffered();
  const int64_t readAhead = GetReadAheadSize();
  // The window stays when it holds the whole request, or its beginning with more than one sector
  // missing; that remainder is then read directly. A missing rest of up to one sector moves the
  // window, which suits small sequential reads.
  bool reload = !(k == n || (k > 0 && n - k > s));
  // A request the window cannot hold anyway is read directly: refilling the
  // window would read its bytes twice.
  if (k == 0 && n >= readAhead) reload = false;
  if (reload) {
    // Places the window around the position, so that reading backward hits it too. With 512-byte
    // sectors and 65536 bytes of read-ahead, position 100000 gives aligned 99840 and start 67072.
    int64_t start = std::max<int64_t>(0, aligned - readAhead / 2) / s * s;
    LoadWindow(start, std::min<int64_t>(readAhead, size_ - start));
    k = buffered();
  }
  auto* out = static_cast<uint8_t*>(buffer);
  if (k > 0) CopyOut(out, pos, k, window_.Buffer->Data(), window_.Start);
  // Also needed after a reload, since only about half the window lies past the position and a
  // request just below the read-ahead size can reach beyond it.
  if (k < n) ReadBeside(out + k, pos + k, n - k);
  position_ = pos + n;
  return static_cast<int32_t>(n);
}

// Either the whole count is written and the position moves, or an exception leaves the position
// where it was. A write past the end is refused before the device is touched.
int32_t TDriveStream::Write(const void* buffer, int32_t count) {
  sections_.clear();
  const int64_t pos = position_;
  if (pos < 0 || count <= 0) return 0;
  if (pos + count > size_) throw EStreamError(LoadStr(SStreamSizeFixed));
  try {
    const int64_t s = GetBytesPerSector();
    const int64_t first = pos / s * s, lead = pos - first;
    // With 512-byte sectors, 100 bytes at 1000 give first 512, lead 488, total 1024 and last 1024:
    // two sectors are written back.
    const int64_t total = CeilDiv(lead + count, s) * s, last = first + total - s;
    std::unique_ptr<TPageBuffer> temporary;
    uint8_t* block = ScratchBlock(static_cast<size_t>(total), temporary);
    // Only the first and last sectors are read, as those between are wholly overwritten. If an
    // edge cannot be read the write stops here, before its neighbouring bytes could be replaced
    // with garbage.
    ReadSectors(first / s, block, static_cast<int32_t>(std::min(s, size_ - first)));
    if (last != first) ReadSectors(last / s, block + total - s, static_cast<int32_t>(std::min(s, size_ - last)));
    std::memcpy(block + lead, buffer, static_cast<size_t>(count));
    const int64_t written = std::min(total, size_ - first);
    WriteSectors(first / s, block, static_cast<int32_t>(written));
    // The sectors hold what was just written: good now, and the window
    // takes every byte of them it covers, also before the write's start.
    window_.BadSectors.Remove(first, written);
    // Without this a later Read would serve the old bytes from the window.
    if (window_.Start >= 0) {
      int64_t a = std::max(first, window_.Start), b = std::min(first + written, window_.Start + window_.Valid);
      if (a < b)
        std::memcpy(window_.Buffer->Data() + (a - window_.Start), block + (a - first),
                    static_cast<size_t>(b - a));
    }
  } catch (...) {
    // After a failed write it is unknown which sectors changed, so the window is read again from
    // the device.
    try {
      ReloadBuffer();
    } catch (...) {
      // The window is empty now; the write's own error is the one to report.
    }
    throw;
  }
  position_ = pos + count;
  return count;
}

// The list is cleared first, or ReadDeviceRange would skip the sectors that are to be tried again.
// Those still failing are listed anew by the load.
void TDriveStream::ReloadBuffer() {
  window_.BadSectors.Clear();
  if (window_.Start < 0) return;
  int64_t start = window_.Start;
  LoadWindow(start, std::min<int64_t>(window_.Capacity, size_ - start));
}

// Answers from the sectors already known to fail; nothing is read from the device. The position
// moves past the range, as after a read.
void TDriveStream::DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) {
  CheckSectionRange(position_, count);
  sections_.clear();
  count = std::min(count, size_ - position_);
  if (count <= 0) return;
  if (needRead || needWrite)
    window_.BadSectors.ForEachIn(position_, count, [&](int64_t a, int64_t n) { AddSection(a, n); });
  position_ += count;
}

// One lookup is enough because touching ranges are merged. At 600 inside the bad range [512, 1024)
// the position becomes 1024 and 424 is returned.
int64_t TDriveStream::SkipUnAccessibleForward(bool needRead, bool needWrite) {
  CheckSkipPosition(position_, size_);
  if (!needRead && !needWrite) return 0;
  int64_t old = position_;
  if (const TSection* r = window_.BadSectors.Find(position_)) position_ = std::min(r->Start + r->Length, size_);
  return position_ - old;
}

// Looks at the byte before the position: at 1024, just behind the bad range [512, 1024), it moves
// to 512 and returns 512.
int64_t TDriveStream::SkipUnAccessibleBackward(bool needRead, bool needWrite) {
  CheckSkipPosition(position_, size_);
  if ((!needRead && !needWrite) || position_ < 1) return 0;
  int64_t old = position_;
  if (const TSection* r = window_.BadSectors.Find(position_ - 1)) position_ = r->Start;
  return old - position_;
}

// ---------------------------------------------------------------------------
// TNTDriveStream

TNTDriveStream::TNTDriveStream(TDeviceQuery& query, const String& devicePath, uint16_t mode, bool errorTextOnly)
    : TNTDriveStream(query, devicePath, mode, errorTextOnly, false) {}

// Uses new because the constructor taking forQuery is private and out of reach of make_unique. The
// mode of 0 is not used on this path.
std::unique_ptr<TNTDriveStream> TNTDriveStream::CreateForQuery(TDeviceQuery& query, const String& devicePath,
                                                               bool errorTextOnly) {
  return std::unique_ptr<TNTDriveStream>(new TNTDriveStream(query, devicePath, 0, errorTextOnly, true));
}

TNTDriveStream::TNTDriveStream(TDeviceQuery& query, const String& devicePath, uint16_t mode, bool errorTextOnly,
                               bool forQuery)
    : TDriveStream(devicePath), query_(query) {
  uint32_t err = 0;
  TDeviceHandle h =
      forQuery ? OpenDeviceForQuery(query, devicePath, &err) : OpenDevice(query, devicePath, mode, &err);
  if (h == InvalidDeviceHandle) {
    String text = SysErrorMessage(err);
    throw ESecStrmCreateError(errorTextOnly ? text : Format(LoadStr(SDriveCannotBeOpened), {devicePath, text}));
  }
  // A constructor that throws runs no destructor, so the guard closes the handle on failure until
  // handle_ takes it over in the last line.
  TDeviceHandleGuard guard(query, h);
  isDriveLetterPath_ = ::IsDriveLetterPath(devicePath, false);
  isVolumePath_ = ::IsDriveLetterPath(devicePath, true);
  TDriveGeometry g = QueryDriveGeometry(query, h, isDriveLetterPath_);
  if (g.Length < 0) throw ESecStrmCreateError(LoadStr(SDriveQueryFailed));
  size_ = g.Length;
  bytesPerSector_ = g.BytesPerSector;
  InitWindow(g.BytesPerSector, g.BufferCapacity);
  handle_ = guard.Release();
}

// Unlocking comes before closing, since on a volume path handle_ is itself among the locked
// handles. An exception leaving a destructor would end the program.
TNTDriveStream::~TNTDriveStream() {
  try {
    UnlockVolumes();
  } catch (const Exception&) {
    // Closing the handles below releases the locks all the same.
  }
  if (handle_ != InvalidDeviceHandle) query_.CloseHandle(handle_);
}

// The buffer must have room for byteCount rounded up to whole sectors: 700 bytes with 512-byte
// sectors transfer 1024.
void TNTDriveStream::Transfer(int64_t firstSector, void* buffer, int32_t byteCount, bool write) {
  int64_t offset = firstSector * bytesPerSector_, reached = -1;
  if (uint32_t err = query_.SetPosition(handle_, offset, reached)) RaiseDeviceError(err);
  if (reached != offset) RaiseDeviceError(kErrorSeek);
  // The device moves whole sectors only; the buffers hold whole sectors.
  uint32_t n = static_cast<uint32_t>(CeilDiv(byteCount, bytesPerSector_) * bytesPerSector_);
  uint32_t done = 0;
  uint32_t err = write ? query_.WriteFile(handle_, buffer, n, done) : query_.ReadFile(handle_, buffer, n, done);
  if (err) RaiseDeviceError(err);
  // A short transfer counts as a failure even without an error code, so callers do not take
  // unfilled buffer bytes for data.
  if (done < n) RaiseDeviceError(write ? devio::ErrorWriteFault : devio::ErrorReadFault);
}

void TNTDriveStream::ReadSectors(int64_t firstSector, void* buffer, int32_t byteCount) {
  Transfer(firstSector, buffer, byteCount, false);
}

// The cast only fits Transfer's shared signature; with write set, the buffer goes to WriteFile
// alone.
void TNTDriveStream::WriteSectors(int64_t firstSector, const void* buffer, int32_t byteCount) {
  Transfer(firstSector, const_cast<void*>(buffer), byteCount, true);
}

void TNTDriveStream::LockAndDismount(TDeviceHandle volume, const String& volumeName,
                                     const TConfirmDismountEvent& confirm) {
  uint32_t returned = 0;
  uint32_t err = query_.IoControl(volume, devio::FsctlLockVolume, nullptr, 0, nullptr, 0, returned);
  if (err == 0) {
    // Recorded before the dismount, so UnlockVolumes releases the lock even if dismounting fails.
    // In that case the dismount is tried once more at the end, and a second failure raises.
    lockedVolumes_.push_back(volume);
    if (query_.IoControl(volume, devio::FsctlDismountVolume, nullptr, 0, nullptr, 0, returned) == 0) return;
  } else {
    // Others use the volume: dismounting it invalidates their open files,
    // so only when the user says so.
    String shown = volumeName;
    if (::IsDriveLetterPath(volumeName, true))
      shown = NormalizeDevicePath(volumeName).substr(4);
    else if (String mount = query_.VolumeMountPoint(volumeName); !mount.empty())
      shown = mount;
    // A missing handler counts as a refusal. A volume dismounted by consent stays out of
    // lockedVolumes_, as there is no lock to release.
    if (!confirm || !confirm(shown, DevicePath)) throw EOSError(LoadStr(SVolumeLeftMounted), err);
  }
  if (uint32_t e = query_.IoControl(volume, devio::FsctlDismountVolume, nullptr, 0, nullptr, 0, returned))
    RaiseOSError(e);
}

// On a volume path the stream's own handle is locked. On other paths each volume with an extent on
// the disk is opened and locked by itself, and one that fails adds a line to the result without
// stopping the rest.
String TNTDriveStream::LockVolumes(const TConfirmDismountEvent& confirm) {
  if (isVolumePath_) {
    try {
      LockAndDismount(handle_, DevicePath, confirm);
    } catch (const EOSError& e) {
      return e.Message;
    }
    return String();
  }
  String errors;
  std::vector<String> seen;
  for (const TVolumeDiskExtent& e : GetDiskVolumeExtents(query_, DevicePath)) {
    // A volume with several extents on this disk is locked once.
    if (std::any_of(seen.begin(), seen.end(), [&](const String& v) { return SameText(v, e.VolumePath); })) continue;
    // Noted before the attempt, so a volume that fails is neither tried nor reported twice.
    seen.push_back(e.VolumePath);
    try {
      uint32_t err = 0;
      TDeviceHandle h = OpenDevice(query_, e.VolumePath, 0x42, &err);
      if (h == InvalidDeviceHandle) RaiseOSError(err);
      // Listed before locking, so that UnlockVolumes closes the handle even when the lock is
      // refused.
      openedVolumes_.push_back(h);
      LockAndDismount(h, e.VolumePath, confirm);
    } catch (const EOSError& x) {
      errors += L"\r\n" + Format(LoadStr(SDriveCannotBeOpenedForWriting), {e.VolumePath, x.Message});
    }
  }
  return errors;
}

// Emptying the lists first makes a second call harmless: the destructor calls this again and must
// not close a handle twice. Unlocking precedes closing, and the first error is raised once all
// handles have been handled.
void TNTDriveStream::UnlockVolumes() {
  std::vector<TDeviceHandle> locked = std::move(lockedVolumes_), opened = std::move(openedVolumes_);
  lockedVolumes_.clear();
  openedVolumes_.clear();
  // Every handle is released, whatever fails on the way.
  uint32_t failure = 0;
  uint32_t returned = 0;
  for (TDeviceHandle h : locked)
    if (uint32_t e = query_.IoControl(h, devio::FsctlUnlockVolume, nullptr, 0, nullptr, 0, returned))
      failure = failure ? failure : e;
  for (TDeviceHandle h : opened)
    if (uint32_t e = query_.CloseHandle(h)) failure = failure ? failure : e;
  if (failure) RaiseOSError(failure);
}

// The factory holds a reference, so the query must outlive it and the streams it makes. They raise
// the system's text alone because DoLock adds the device path.
TDriveStreamFactory NTDriveStreamFactory(TDeviceQuery& query) {
  return [&query](const String& devicePath, uint16_t mode) -> std::unique_ptr<TDriveStream> {
    return std::make_unique<TNTDriveStream>(query, devicePath, mode, true);
  };
}

// ---------------------------------------------------------------------------
// TLockableDriveStream

TLockableDriveStream::TLockableDriveStream(const String& devicePath, TDriveStreamFactory factory)
    : TLockableStream(false), DevicePath(devicePath), factory_(std::move(factory)) {}

TLockableDriveStream::~TLockableDriveStream() = default;

// Opens the whole device whatever range is asked for. The drive stays in a local until all steps
// succeed, so a failure closes it and leaves drive_ unchanged. Volumes that could not be locked
// lead to a warning, not to a failed lock.
void TLockableDriveStream::DoLock(int64_t, int64_t, bool forWrite, TLockOptions, const TErrorMessageHandler&) {
  try {
    std::unique_ptr<TDriveStream> d = factory_(DevicePath, forWrite ? 0x42 : 0x40);
    if (forWrite) {
      String errors = d->LockVolumes(OnConfirmDismount);
      if (!errors.empty() && OnPartialWriteAccess)
        OnPartialWriteAccess(Format(LoadStr(SDrivePartlyWritable), {DevicePath}));
    }
    // A window kept from a device of another geometry (a changed medium)
    // is not served again.
    if (kept_ && kept_->Buffer && kept_->Capacity == d->Buffer().Capacity &&
        kept_->BytesPerSector == d->GetBytesPerSector())
      d->PutBuffer(std::move(*kept_));
    else
      d->SetSectorBufferMode(preferred_);
    kept_.reset();
    drive_ = std::move(d);
    driveWritable_ = forWrite;
  } catch (const EAbort&) {
    // An abort passes through as it is, not wrapped into an error message like the others.
    throw;
  } catch (const Exception& e) {
    String msg = e.Message;
    if (!msg.empty() && msg.back() > L'.') msg += L'.';
    throw ELockableStreamError(
        Format(LoadStr(forWrite ? SDriveCannotBeOpenedForWriting : SDriveCannotBeOpenedForReading), {DevicePath, msg}));
  }
}

// The window is taken out before the drive goes, for the next DoLock to hand on. The device closes
// when the local `d` ends, after the volumes are unlocked.
void TLockableDriveStream::DoUnlock() {
  if (!drive_) return;
  std::unique_ptr<TDriveStream> d = std::move(drive_);
  kept_ = d->TakeBuffer();
  if (driveWritable_) {
    driveWritable_ = false;
    try {
      d->UnlockVolumes();
    } catch (const Exception&) {
      // Closing the volume handles, with the device, releases their locks;
      // an unlock ends every operation and must not fail one that succeeded.
    }
  }
}

// Like DoRead, DoWrite and DoSeek, this uses drive_ unchecked and so needs a lock to be held.
int64_t TLockableDriveStream::DoGetSize() { return drive_->GetSize(); }

void TLockableDriveStream::DoSetSize(int64_t) { throw ELockableStreamError(LoadStr(SStreamSizeFixed)); }

int32_t TLockableDriveStream::DoRead(void* buffer, int32_t count) {
  int32_t n = drive_->Read(buffer, count);
  // The drive has its own section list, so its entries are passed on to this stream's list.
  for (const TSection& s : drive_->UnAccessibleSections()) AddSection(s.Start, s.Length);
  return n;
}

int32_t TLockableDriveStream::DoWrite(const void* buffer, int32_t count) { return drive_->Write(buffer, count); }

int64_t TLockableDriveStream::DoSeek(int64_t offset, TSeekOrigin origin) { return drive_->Seek(offset, origin); }

// Between locks this is the size of the kept window's device, and 0 when no window is kept.
uint32_t TLockableDriveStream::GetSectorSize() const {
  if (drive_) return drive_->GetBytesPerSector();
  return kept_ ? kept_->BytesPerSector : 0;
}

// A kept window brings its own mode into the next lock, so it must be changed along with
// preferred_, which DoLock applies only to a fresh window.
void TLockableDriveStream::SetBufferMode(TSectorBufferMode mode) {
  preferred_ = mode;
  if (drive_)
    drive_->SetSectorBufferMode(mode);
  else if (kept_)
    kept_->Mode = mode;
}

void TLockableDriveStream::ReloadBuffer() {
  if (drive_) {
    drive_->ReloadBuffer();
  } else if (kept_) {
    // Between locks: the next lock reads afresh.
    kept_->BadSectors.Clear();
    // Only the contents are dropped; the buffer and its geometry stay, so the next lock can still
    // reuse the memory.
    kept_->Start = -1;
    kept_->Valid = 0;
  }
}

void TLockableDriveStream::DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) {
  CheckSectionRange(cachedPosition_, count);
  sections_.clear();
  TStreamLock lock(this, needWrite, loInternal);
  count = std::min(count, cachedSize_ - cachedPosition_);
  if (count <= 0) return;
  if (!lock.Granted()) {
    // Without the lock nothing can be reached, so the whole range is reported.
    AddSection(cachedPosition_, count);
  } else {
    drive_->SetPosition(cachedPosition_);
    drive_->DetermineUnAccessibleSections(needRead, needWrite, count);
    for (const TSection& s : drive_->UnAccessibleSections()) AddSection(s.Start, s.Length);
  }
  // Moves on in both cases, keeping the position the same whether or not the device could be
  // opened.
  cachedPosition_ += count;
}

// The drive's position is set from the one handed in, and the result goes back into
// cachedPosition_, because a drive lives only as long as its lock.
int64_t TLockableDriveStream::SkipUnAccessibleForward(bool needRead, bool needWrite) {
  return SkipUnderLock(needWrite, true, [&](int64_t pos) {
    drive_->SetPosition(pos);
    const int64_t n = drive_->SkipUnAccessibleForward(needRead, needWrite);
    cachedPosition_ = pos + n;
    return n;
  });
}

// The drive returns a positive distance, so it is subtracted here.
int64_t TLockableDriveStream::SkipUnAccessibleBackward(bool needRead, bool needWrite) {
  return SkipUnderLock(needWrite, false, [&](int64_t pos) {
    drive_->SetPosition(pos);
    const int64_t n = drive_->SkipUnAccessibleBackward(needRead, needWrite);
    cachedPosition_ = pos - n;
    return n;
  });
}
