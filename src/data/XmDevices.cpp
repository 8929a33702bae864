/*
 * Classifies disks, normalizes device paths, opens devices and works out their sizes and how
 * volumes lie on disks. The system is reached through the TDeviceQuery passed in, whose calls
 * return 0 for success or an error code; depending on the function, a failure comes back as a
 * code, an empty or negative result, or an exception. A path is normalized before it is opened as
 * a device, and the resulting handle then feeds the geometry and extent queries. Nothing is cached
 * here, so each call asks the system again.
 */
#include "data/XmDevices.h"

#include <algorithm>
#include <cstring>

#include "data/DataStrings.h"

// ---------------------------------------------------------------------------
// Disk types

TDiskType MediaTypeToDiskType(int32_t mediaType) {
  // Values not listed, zero and negative ones included, come out as unknown, which makes
  // GetDiskType ask for the drive type instead.
  switch (mediaType) {
    case 1: case 6: case 7: case 8: case 9: case 10: case 15: case 16: case 19:
      return dtFloppy525;
    case 2: case 3: case 4: case 5: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 24:
    case 25:
      return dtFloppy35;
    case 22:
      return dtFloppy8;
    case 11:
      return dtRemovable;
    case 12:
      return dtHardDisk;
    default:
      return dtUnknown;
  }
}

bool IsFloppyDiskType(TDiskType diskType) {
  return diskType == dtFloppy35 || diskType == dtFloppy525 || diskType == dtFloppy8;
}

// The media type decides unless it says unknown or removable; only then, and only for a drive
// letter, is the drive type asked. A drive whose media type is 11 but whose drive type is CD-ROM
// thus ends as dtOptical. Paths without a drive letter keep the media type's answer.
TDiskType GetDiskType(TDeviceQuery& query, const String& devicePath, int32_t mediaType) {
  TDiskType result = MediaTypeToDiskType(mediaType);
  if ((result == dtUnknown || result == dtRemovable) && IsDriveLetterPath(devicePath, true)) {
    String path = NormalizeDevicePath(devicePath);
    // Cuts "D:" out of "\\.\D:" and adds the backslash that makes it a root directory. The path
    // must be normalized by now, since "\\.\Floppy0" has no letter at that place.
    switch (query.DriveType(path.substr(4, 2) + L"\\")) {
      case devio::DriveUnknown:
      case devio::DriveRemote:
        return dtUnknown;
      case devio::DriveRemovable:
        return dtRemovable;
      case devio::DriveFixed:
        return dtHardDisk;
      case devio::DriveCdrom:
        return dtOptical;
      case devio::DriveRamdisk:
        return dtRAMDisk;
      default:
        break;
    }
  }
  return result;
}

String DiskTypeToText(TDiskType diskType) {
  switch (diskType) {
    case dtUnknown:
      return LoadStr(SDiskTypeUnknown);
    case dtFloppy35:
    case dtFloppy525:
    case dtFloppy8:
      return LoadStr(SDiskTypeFloppy);
    case dtHardDisk:
      return LoadStr(SDiskTypeHardDisk);
    case dtRAMDisk:
      return LoadStr(SDiskTypeRAMDisk);
    case dtOptical:
      return LoadStr(SDiskTypeOptical);
    case dtRemovable:
      return LoadStr(SDiskTypeRemovable);
  }
  KOV_ASSERT(!"disk type out of range");
  return String();
}

// ---------------------------------------------------------------------------
// Device paths

namespace {

// At most nine digits, so the largest value, 999999999, fits an int and std::stoi cannot throw.
bool IsDecimal(std::wstring_view s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

// Turns "\\.\Floppy1" into "\\.\B:". The prefix is compared case-sensitively, and a path that does
// not fit the pattern is returned unchanged.
String NormalizeDevicePath(const String& path) {
  static constexpr std::wstring_view prefix = L"\\\\.\\Floppy";
  if (path.size() > prefix.size() && std::wstring_view(path).substr(0, prefix.size()) == prefix) {
    std::wstring_view digits = std::wstring_view(path).substr(prefix.size());
    // Letters A to Z only: a larger number names no drive letter.
    if (IsDecimal(digits)) {
      int n = std::stoi(String(digits));
      if (n < 26) return String(L"\\\\.\\") + static_cast<wchar_t>(L'A' + n) + L":";
    }
  }
  return path;
}

// The length test comes first and protects the indexing after it. It also refuses a trailing
// backslash: "\\.\C:" passes, "\\.\C:\" does not. With normalize set, "\\.\Floppy0" counts as a
// drive letter too.
bool IsDriveLetterPath(const String& path, bool normalize) {
  String p = normalize ? NormalizeDevicePath(path) : path;
  if (p.size() != 6 || !SameText(p.substr(0, 4), L"\\\\.\\") || p[5] != L':') return false;
  wchar_t c = p[4];
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The low two bits of mode choose the access and bits 4 to 7 the sharing: 0x42 opens for reading
// and writing and shares both. Any other sharing value opens exclusively. The error, if wanted, is
// also set on success, to 0.
TDeviceHandle OpenDevice(TDeviceQuery& query, const String& path, uint16_t mode, uint32_t* error) {
  uint32_t access = 0;
  switch (mode & 3) {
    case 0: access = devio::AccessGenericRead; break;
    case 1: access = devio::AccessGenericWrite; break;
    default: access = devio::AccessGenericRead | devio::AccessGenericWrite; break;
  }
  uint32_t share = 0;
  switch (mode & 0xF0) {
    case 0x20: share = devio::ShareRead; break;
    case 0x30: share = devio::ShareWrite; break;
    case 0x40: share = devio::ShareRead | devio::ShareWrite; break;
    default: share = 0; break;
  }
  TDeviceHandle h = InvalidDeviceHandle;
  // Without buffering, Windows expects transfers in whole sectors at sector boundaries; callers
  // have to keep to that.
  uint32_t err = query.OpenFile(NormalizeDevicePath(path), access, share,
                                devio::FlagWriteThrough | devio::FlagNoBuffering | devio::FlagRandomAccess, h);
  if (error) *error = err;
  if (err != 0) return InvalidDeviceHandle;
  // Lets transfers reach the sectors beyond the file system's end; volumes
  // that do not know it simply refuse.
  uint32_t returned = 0;
  query.IoControl(h, devio::FsctlAllowExtendedDasdIo, nullptr, 0, nullptr, 0, returned);
  return h;
}

// Tries ever weaker access rights down to none, so a caller who may not read the device can still
// get a handle for queries. The handle therefore need not allow reading. When all attempts fail,
// error holds the code of the last one.
TDeviceHandle OpenDeviceForQuery(TDeviceQuery& query, const String& path, uint32_t* error) {
  String p = NormalizeDevicePath(path);
  uint32_t err = 0;
  for (uint32_t access : {devio::AccessGenericRead, devio::AccessExecute, devio::AccessReadAttributes, 0u}) {
    TDeviceHandle h = InvalidDeviceHandle;
    err = query.OpenFile(p, access, devio::ShareRead | devio::ShareWrite, 0, h);
    if (err == 0) {
      if (error) *error = 0;
      return h;
    }
  }
  if (error) *error = err;
  return InvalidDeviceHandle;
}

void CloseHandleChecked(TDeviceQuery& query, TDeviceHandle handle) {
  if (uint32_t err = query.CloseHandle(handle)) RaiseOSError(err);
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

uint64_t Multiply(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw EIntOverflow(LoadStr(SDriveGeometryOverflow));
  return r;
}

// Lengths are signed and -1 means unknown, so a value above INT64_MAX has to raise instead of
// turning negative in the cast.
int64_t ToLength(uint64_t v) {
  if (v > static_cast<uint64_t>(INT64_MAX)) throw EIntOverflow(LoadStr(SDriveGeometryOverflow));
  return static_cast<int64_t>(v);
}

uint32_t Capacity(uint64_t a, uint32_t bytesPerSector) {
  // The sector size must leave room for eight sectors in 32 bits.
  if (bytesPerSector >= (1u << 29)) throw EIntOverflow(LoadStr(SDriveGeometryOverflow));
  // Never less than eight sectors: one sector of 512 bytes gives 4096, while 126 of them give
  // 64512.
  uint64_t c = std::max<uint64_t>(Multiply(a, bytesPerSector), 8ull * bytesPerSector);
  if (c > UINT32_MAX) throw EIntOverflow(LoadStr(SDriveGeometryOverflow));
  return static_cast<uint32_t>(c);
}

// An answer shorter than T counts as a failure, so callers must not use out after false: it may be
// only partly filled.
template <class T>
bool Control(TDeviceQuery& q, TDeviceHandle h, uint32_t code, T& out) {
  uint32_t returned = 0;
  return q.IoControl(h, code, nullptr, 0, &out, sizeof(T), returned) == 0 && returned >= sizeof(T);
}

}  // namespace

bool QueryDiskGeometry(TDeviceQuery& query, TDeviceHandle handle, TDiskGeometry& geometry) {
  return Control(query, handle, devio::IoctlDiskGetDriveGeometry, geometry);
}

// A drive letter is measured through its file system, any other path through the disk geometry.
// Length -1 marks a failed query, so check it before using the other fields. Sizes too large for
// their type raise EIntOverflow.
TDriveGeometry QueryDriveGeometry(TDeviceQuery& query, TDeviceHandle handle, bool isDriveLetterPath) {
  TDriveGeometry r;
  int64_t length = 0;
  if (Control(query, handle, devio::IoctlDiskGetLengthInfo, length)) r.Length = length;
  if (isDriveLetterPath) {
    TDiskGeometry g;
    // A floppy's length answer is not trusted: its file system knows better.
    if (QueryDiskGeometry(query, handle, g) && IsFloppyDiskType(MediaTypeToDiskType(g.MediaType))) r.Length = -1;
    TFsSizeInformation fs;
    // Without the file system's sector size, even a length already obtained is given up.
    if (query.QueryFsSize(handle, fs) != 0) {
      r.Length = -1;
      return r;
    }
    if (fs.BytesPerSector == 0 || fs.TotalAllocationUnits < 0) {
      r.Length = -1;
      return r;
    }
    // For example, 1000 allocation units of 8 sectors of 512 bytes make 4096000 bytes.
    if (r.Length == -1)
      r.Length = ToLength(Multiply(Multiply(static_cast<uint64_t>(fs.TotalAllocationUnits), fs.SectorsPerAllocationUnit),
                                   fs.BytesPerSector));
    r.BytesPerSector = fs.BytesPerSector;
    // Room for one allocation unit, or for eight sectors if that is more.
    r.BufferCapacity = Capacity(fs.SectorsPerAllocationUnit, fs.BytesPerSector);
    return r;
  }
  // The extended query is preferred because it reports the disk size itself. The plain one gives
  // only a product of whole cylinders, which can miss sectors at the end of the disk.
  TDiskGeometryEx gx;
  TDiskGeometry g;
  if (Control(query, handle, devio::IoctlDiskGetDriveGeometryEx, gx)) {
    if (r.Length == -1) r.Length = gx.DiskSize;
    g = gx.Geometry;
  } else if (QueryDiskGeometry(query, handle, g)) {
    if (r.Length == -1)
      r.Length = ToLength(Multiply(Multiply(Multiply(static_cast<uint64_t>(std::max<int64_t>(g.Cylinders, 0)),
                                                     g.TracksPerCylinder),
                                            g.SectorsPerTrack),
                                   g.BytesPerSector));
  } else {
    r.Length = -1;
    return r;
  }
  // A device without a sector size cannot be transferred in sectors.
  if (g.BytesPerSector == 0 || r.Length < 0) {
    r.Length = -1;
    return r;
  }
  r.BytesPerSector = g.BytesPerSector;
  // Two tracks: with 63 sectors of 512 bytes that is 64512 bytes.
  r.BufferCapacity = Capacity(Multiply(2, g.SectorsPerTrack), g.BytesPerSector);
  return r;
}

// ---------------------------------------------------------------------------
// Extents

bool QueryVolumeExtents(TDeviceQuery& query, TDeviceHandle handle, std::vector<TDiskExtent>& extents) {
  // Cleared first, so a false result also leaves the list empty.
  extents.clear();
  uint8_t one[sizeof(TVolumeDiskExtentsHeader) + sizeof(TDiskExtent)] = {};
  uint32_t returned = 0;
  uint32_t err =
      query.IoControl(handle, devio::IoctlVolumeGetVolumeDiskExtents, nullptr, 0, one, sizeof(one), returned);
  // "More data" means the volume has several extents (a volume spanning two
  // disks): the second query fetches them all, so such a volume is not lost.
  if (err != 0 && err != devio::ErrorMoreData) return false;
  TVolumeDiskExtentsHeader head;
  std::memcpy(&head, one, sizeof(head));
  // A count the header cannot be true of (a forged or broken answer).
  if (head.NumberOfDiskExtents > 4096) return false;
  // The extra 32 bytes make room for the header in front of the extents.
  std::vector<uint8_t> all(head.NumberOfDiskExtents * sizeof(TDiskExtent) + 32);
  err = query.IoControl(handle, devio::IoctlVolumeGetVolumeDiskExtents, nullptr, 0, all.data(),
                        static_cast<uint32_t>(all.size()), returned);
  if (err != 0) return false;
  std::memcpy(&head, all.data(), sizeof(head));
  // The second answer carries its own count, which may differ from the first. Limiting it to what
  // the buffer can hold keeps the copy below within bounds.
  size_t room = (all.size() - sizeof(head)) / sizeof(TDiskExtent);
  size_t n = std::min<size_t>(head.NumberOfDiskExtents, room);
  extents.resize(n);
  if (n) std::memcpy(extents.data(), all.data() + sizeof(head), n * sizeof(TDiskExtent));
  return true;
}

// Unknown and floppy types return an empty list without opening anything. A volume that cannot be
// opened raises, but one that cannot report its extents gives an empty list.
TVolumeDiskExtents GetVolumeDiskExtents(TDeviceQuery& query, const String& volumePath, TDiskType diskType) {
  TVolumeDiskExtents result;
  if (diskType == dtUnknown || IsFloppyDiskType(diskType)) return result;
  TDeviceHandle h = InvalidDeviceHandle;
  if (uint32_t err = query.OpenFile(volumePath, 0, devio::ShareRead | devio::ShareWrite, 0, h)) RaiseOSError(err);
  TDeviceHandleGuard guard(query, h);
  std::vector<TDiskExtent> extents;
  if (!QueryVolumeExtents(query, h, extents)) return result;
  // Extents are taken to follow one another within the volume in the order reported: lengths of
  // 100 and 50 get the volume offsets 0 and 100.
  int64_t volumeOffset = 0;
  for (const TDiskExtent& e : extents) {
    TVolumeDiskExtent v;
    v.VolumePath = volumePath;
    v.DiskPath = (diskType == dtOptical ? L"\\\\.\\CdRom" : L"\\\\.\\PhysicalDrive") + UIntToStr(e.DiskNumber);
    v.StartingOffset = e.StartingOffset;
    v.VolumeOffset = volumeOffset;
    v.ExtentLength = e.ExtentLength;
    volumeOffset += e.ExtentLength;
    result.push_back(std::move(v));
  }
  return result;
}

// The reverse look-up: collects the extents of every volume and keeps those on the given disk. One
// volume can contribute several entries, or none.
TVolumeDiskExtents GetDiskVolumeExtents(TDeviceQuery& query, const String& devicePath) {
  std::vector<String> volumes;
  if (uint32_t err = query.EnumerateVolumes(volumes)) RaiseOSError(err);
  String disk = NormalizeDevicePath(devicePath);
  TVolumeDiskExtents result;
  for (String name : volumes) {
    // With the trailing backslash the name would mean the volume's root directory rather than the
    // volume device itself.
    if (!name.empty() && name.back() == L'\\') name.pop_back();
    for (TVolumeDiskExtent& e : GetVolumeDiskExtents(query, name, dtHardDisk))
      if (SameText(e.DiskPath, disk)) result.push_back(std::move(e));
  }
  return result;
}
