#pragma once
// Device paths, disk types, drive geometry and volume extents. Every call to
// the system goes through TDeviceQuery: on Windows the system itself, in the
// tests a scripted machine, so that the logic runs natively too.
#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"

using TDeviceHandle = intptr_t;
constexpr TDeviceHandle InvalidDeviceHandle = -1;

// Platform values, named apart from the windows.h macros.
namespace devio {
constexpr uint32_t AccessGenericRead = 0x80000000u, AccessGenericWrite = 0x40000000u, AccessExecute = 0x20,
                   AccessReadAttributes = 0x80;
constexpr uint32_t ShareRead = 1, ShareWrite = 2;
constexpr uint32_t FlagWriteThrough = 0x80000000u, FlagNoBuffering = 0x20000000u, FlagRandomAccess = 0x10000000u;

constexpr uint32_t IoctlDiskGetLengthInfo = 0x0007405C, IoctlDiskGetDriveGeometry = 0x00070000,
                   IoctlDiskGetDriveGeometryEx = 0x000700A0, IoctlVolumeGetVolumeDiskExtents = 0x00560000,
                   IoctlStorageGetDeviceNumber = 0x002D1080, IoctlStorageQueryProperty = 0x002D1400,
                   FsctlLockVolume = 0x00090018, FsctlUnlockVolume = 0x0009001C, FsctlDismountVolume = 0x00090020,
                   FsctlAllowExtendedDasdIo = 0x00090083;

constexpr uint32_t ErrorFileNotFound = 2, ErrorPathNotFound = 3, ErrorAccessDenied = 5, ErrorInvalidHandle = 6,
                   ErrorNotReady = 21, ErrorWriteFault = 29, ErrorReadFault = 30, ErrorNoMoreFiles = 18,
                   ErrorInvalidParameter = 87, ErrorInsufficientBuffer = 122, ErrorMoreData = 234,
                   ErrorNotSupported = 50;

constexpr uint32_t DriveUnknown = 0, DriveNoRootDir = 1, DriveRemovable = 2, DriveFixed = 3, DriveRemote = 4,
                   DriveCdrom = 5, DriveRamdisk = 6;
constexpr uint32_t SemFailCriticalErrors = 1;
}  // namespace devio

// The control buffers as the platform lays them out.
struct TDiskGeometry {
  int64_t Cylinders = 0;
  int32_t MediaType = 0;
  uint32_t TracksPerCylinder = 0;
  uint32_t SectorsPerTrack = 0;
  uint32_t BytesPerSector = 0;
};
struct TDiskGeometryEx {
  TDiskGeometry Geometry;
  int64_t DiskSize = 0;
  uint8_t Data[8] = {};
};
struct TDiskExtent {
  uint32_t DiskNumber = 0;
  uint32_t Padding = 0;
  int64_t StartingOffset = 0;
  int64_t ExtentLength = 0;
};
// VOLUME_DISK_EXTENTS: this header, then NumberOfDiskExtents TDiskExtent.
struct TVolumeDiskExtentsHeader {
  uint32_t NumberOfDiskExtents = 0;
  uint32_t Padding = 0;
};
struct TStorageDeviceNumber {
  uint32_t DeviceType = 0;
  uint32_t DeviceNumber = 0;
  uint32_t PartitionNumber = 0;
};
struct TStoragePropertyQuery {
  uint32_t PropertyId = 0;
  uint32_t QueryType = 0;
  uint8_t AdditionalParameters[4] = {};
};
struct TStorageDescriptorHeader {
  uint32_t Version = 0;
  uint32_t Size = 0;
};
struct TStorageDeviceDescriptor {
  uint32_t Version = 0;
  uint32_t Size = 0;
  uint8_t DeviceType = 0, DeviceTypeModifier = 0, RemovableMedia = 0, CommandQueueing = 0;
  uint32_t VendorIdOffset = 0, ProductIdOffset = 0, ProductRevisionOffset = 0, SerialNumberOffset = 0;
  uint32_t BusType = 0, RawPropertiesLength = 0;
  uint8_t RawDeviceProperties[4] = {};
};
struct TFsSizeInformation {
  int64_t TotalAllocationUnits = 0;
  int64_t AvailableAllocationUnits = 0;
  uint32_t SectorsPerAllocationUnit = 0;
  uint32_t BytesPerSector = 0;
};
static_assert(sizeof(TDiskGeometry) == 24 && sizeof(TDiskGeometryEx) == 40 && sizeof(TDiskExtent) == 24 &&
              sizeof(TVolumeDiskExtentsHeader) + sizeof(TDiskExtent) == 32 && sizeof(TStorageDeviceNumber) == 12 &&
              sizeof(TStoragePropertyQuery) == 12 && sizeof(TStorageDeviceDescriptor) == 40 &&
              sizeof(TFsSizeInformation) == 24);

// The machine's devices, volumes and drives. Calls answer 0 or the system's
// error code.
class TDeviceQuery {
 public:
  virtual ~TDeviceQuery() = default;
  virtual uint32_t OpenFile(const String& path, uint32_t access, uint32_t share, uint32_t flags,
                              TDeviceHandle& handle) = 0;
  virtual uint32_t CloseHandle(TDeviceHandle handle) = 0;
  virtual uint32_t IoControl(TDeviceHandle handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                             uint32_t outSize, uint32_t& returned) = 0;
  // The file-system size of the volume open on `handle`.
  virtual uint32_t QueryFsSize(TDeviceHandle handle, TFsSizeInformation& info) = 0;
  virtual uint32_t SetPosition(TDeviceHandle handle, int64_t offset, int64_t& reached) = 0;
  virtual uint32_t ReadFile(TDeviceHandle handle, void* buffer, uint32_t count, uint32_t& done) = 0;
  virtual uint32_t WriteFile(TDeviceHandle handle, const void* buffer, uint32_t count, uint32_t& done) = 0;
  // Drive questions about a root directory "X:\" (a pattern "x:\*.*" for the listing).
  virtual uint32_t DriveType(const String& root) = 0;
  virtual uint32_t DiskFreeSpace(const String& root) = 0;
  virtual uint32_t ListDirectory(const String& pattern) = 0;
  virtual String VolumeLabel(const String& root) = 0;
  // The first target of an MS-DOS device name such as "C:".
  virtual uint32_t DosDeviceTarget(const String& name, String& target) = 0;
  // Every volume name ("\\?\Volume{...}\"); the error that ended the listing
  // early, or 0.
  virtual uint32_t EnumerateVolumes(std::vector<String>& names) = 0;
  // The first mount point of a volume ("C:\"), or empty.
  virtual String VolumeMountPoint(const String& volumeName) = 0;
  // Returns the previous mode.
  virtual uint32_t SetErrorMode(uint32_t mode) = 0;
  virtual bool IsWinXPOrLater() = 0;
  virtual bool IsWinVistaOrLater() = 0;
};

#ifdef _WIN32
// The system's devices.
TDeviceQuery& SystemDeviceQuery();
#endif

// Closes a device handle when it goes out of scope.
class TDeviceHandleGuard {
 public:
  TDeviceHandleGuard(TDeviceQuery& query, TDeviceHandle handle) : query_(query), handle_(handle) {}
  ~TDeviceHandleGuard() {
    if (handle_ != InvalidDeviceHandle) query_.CloseHandle(handle_);
  }
  TDeviceHandleGuard(const TDeviceHandleGuard&) = delete;
  TDeviceHandleGuard& operator=(const TDeviceHandleGuard&) = delete;
  TDeviceHandle Get() const { return handle_; }
  bool Valid() const { return handle_ != InvalidDeviceHandle; }
  TDeviceHandle Release() {
    TDeviceHandle h = handle_;
    handle_ = InvalidDeviceHandle;
    return h;
  }

 private:
  TDeviceQuery& query_;
  TDeviceHandle handle_;
};

// ---------------------------------------------------------------------------
// Disk types

enum TDiskType : uint8_t {
  dtUnknown = 0,
  dtFloppy35 = 1,
  dtFloppy525 = 2,
  dtFloppy8 = 3,
  dtHardDisk = 4,
  dtRAMDisk = 5,
  dtOptical = 6,
  dtRemovable = 7,
};

TDiskType MediaTypeToDiskType(int32_t mediaType);
bool IsFloppyDiskType(TDiskType diskType);
// The media type decides; unknown or removable media on a drive letter ask
// the drive type of its root.
TDiskType GetDiskType(TDeviceQuery& query, const String& devicePath, int32_t mediaType);
String DiskTypeToText(TDiskType diskType);

// ---------------------------------------------------------------------------
// Device paths

// "\\.\Floppy<N>" becomes "\\.\<letter N>:" (0 is A:); any other path stays.
String NormalizeDevicePath(const String& path);
// "\\.\X:" (the prefix compared ignoring case), after optional normalisation.
bool IsDriveLetterPath(const String& path, bool normalize);

// Opens the normalised path for transfers: Mode's low two bits are the
// access (0 read, 1 write, 2 both), bits 4-7 the sharing as for files.
// Returns InvalidDeviceHandle and the error code on failure.
TDeviceHandle OpenDevice(TDeviceQuery& query, const String& path, uint16_t mode, uint32_t* error = nullptr);
// Opens the normalised path for queries only, with the most access that is
// granted of read, execute, read-attributes and none.
TDeviceHandle OpenDeviceForQuery(TDeviceQuery& query, const String& path, uint32_t* error = nullptr);
void CloseHandleChecked(TDeviceQuery& query, TDeviceHandle handle);

// ---------------------------------------------------------------------------
// Geometry and extents

KOV_DECLARE_EXCEPTION(EIntOverflow, Exception);

struct TDriveGeometry {
  int64_t Length = -1;  // -1: unknown (the queries failed)
  uint32_t BytesPerSector = 0;
  uint32_t BufferCapacity = 0;
};
// Length, sector size and a sector-buffer size of an open device.
// `isDriveLetterPath` is taken from the path as passed. Products that do not
// fit raise EIntOverflow.
TDriveGeometry QueryDriveGeometry(TDeviceQuery& query, TDeviceHandle handle, bool isDriveLetterPath);
bool QueryDiskGeometry(TDeviceQuery& query, TDeviceHandle handle, TDiskGeometry& geometry);
// The extents of the volume open on `handle`; false when the query fails. A
// volume on several extents answers the first query with "more data" and its
// count, and is asked again with room for all.
bool QueryVolumeExtents(TDeviceQuery& query, TDeviceHandle handle, std::vector<TDiskExtent>& extents);

struct TVolumeDiskExtent {
  String VolumePath;  // without a trailing "\"
  String DiskPath;    // "\\.\PhysicalDrive<N>" or "\\.\CdRom<N>"
  int64_t StartingOffset = 0;
  int64_t VolumeOffset = 0;
  int64_t ExtentLength = 0;
};
using TVolumeDiskExtents = std::vector<TVolumeDiskExtent>;

TVolumeDiskExtents GetVolumeDiskExtents(TDeviceQuery& query, const String& volumePath, TDiskType diskType);
// The extents of every volume of the system that lie on the given disk.
TVolumeDiskExtents GetDiskVolumeExtents(TDeviceQuery& query, const String& devicePath);
