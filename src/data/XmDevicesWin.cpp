// The system's devices behind TDeviceQuery.
#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include "data/XmDevices.h"
#include "foundation/XmSysInfo.h"
#include "foundation/XmSystem.h"

// IoControl hands the caller's buffer straight to the system, with no copy field by field, so each
// struct must match the platform's size. The 32 for VOLUME_DISK_EXTENTS is its 8-byte header plus
// one 24-byte extent.
static_assert(sizeof(DISK_GEOMETRY) == sizeof(TDiskGeometry) && sizeof(DISK_GEOMETRY_EX) == sizeof(TDiskGeometryEx) &&
              sizeof(DISK_EXTENT) == sizeof(TDiskExtent) && sizeof(VOLUME_DISK_EXTENTS) == 32 &&
              sizeof(STORAGE_DEVICE_NUMBER) == sizeof(TStorageDeviceNumber) &&
              sizeof(STORAGE_PROPERTY_QUERY) == sizeof(TStoragePropertyQuery) &&
              sizeof(STORAGE_DEVICE_DESCRIPTOR) == sizeof(TStorageDeviceDescriptor));
// TDiskInfoList::HardwareName copies the vendor and product offsets out of the raw bytes at 12 and
// 16, so an equal total size alone would not be enough.
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, VendorIdOffset) == 12 &&
              offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset) == 16);
// These codes reach DeviceIoControl untranslated; a wrong one must stop the build rather than send
// another request to a device.
static_assert(IOCTL_DISK_GET_LENGTH_INFO == devio::IoctlDiskGetLengthInfo &&
              IOCTL_DISK_GET_DRIVE_GEOMETRY == devio::IoctlDiskGetDriveGeometry &&
              IOCTL_DISK_GET_DRIVE_GEOMETRY_EX == devio::IoctlDiskGetDriveGeometryEx &&
              IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS == devio::IoctlVolumeGetVolumeDiskExtents &&
              IOCTL_STORAGE_GET_DEVICE_NUMBER == devio::IoctlStorageGetDeviceNumber &&
              IOCTL_STORAGE_QUERY_PROPERTY == devio::IoctlStorageQueryProperty &&
              FSCTL_LOCK_VOLUME == devio::FsctlLockVolume && FSCTL_UNLOCK_VOLUME == devio::FsctlUnlockVolume &&
              FSCTL_DISMOUNT_VOLUME == devio::FsctlDismountVolume &&
              FSCTL_ALLOW_EXTENDED_DASD_IO == devio::FsctlAllowExtendedDasdIo);
static_assert(GENERIC_READ == devio::AccessGenericRead && FILE_FLAG_NO_BUFFERING == devio::FlagNoBuffering &&
              FILE_FLAG_WRITE_THROUGH == devio::FlagWriteThrough &&
              FILE_FLAG_RANDOM_ACCESS == devio::FlagRandomAccess && ERROR_MORE_DATA == devio::ErrorMoreData &&
              DRIVE_CDROM == devio::DriveCdrom && DRIVE_RAMDISK == devio::DriveRamdisk);

namespace {

// TDeviceHandle is an integer as wide as a pointer, so the cast loses nothing in either direction,
// and INVALID_HANDLE_VALUE corresponds to InvalidDeviceHandle (-1).
HANDLE H(TDeviceHandle h) { return reinterpret_cast<HANDLE>(h); }

// NtQueryVolumeInformationFile is looked up once: it is not in every import
// library.
using TNtQueryVolumeInformationFile = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);

// Maps each question to one system facility and holds no data members, so a single instance can
// serve every caller. Where a call can fail, GetLastError is read before another system call can
// overwrite it.
class TSystemDeviceQuery : public TDeviceQuery {
 public:
  uint32_t OpenFile(const String& path, uint32_t access, uint32_t share, uint32_t flags,
                    TDeviceHandle& handle) override {
    HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so a null test would let
    // failures through.
    if (h == INVALID_HANDLE_VALUE) {
      handle = InvalidDeviceHandle;
      return GetLastError();
    }
    handle = reinterpret_cast<TDeviceHandle>(h);
    return 0;
  }
  uint32_t CloseHandle(TDeviceHandle handle) override { return ::CloseHandle(H(handle)) ? 0 : GetLastError(); }
  uint32_t IoControl(TDeviceHandle handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t& returned) override {
    DWORD r = 0;
    BOOL ok = DeviceIoControl(H(handle), code, const_cast<void*>(in), inSize, out, outSize, &r, nullptr);
    // The byte count is passed on even when the call fails: with ERROR_MORE_DATA the buffer
    // already holds a partial answer, which is how the number of extents becomes known.
    returned = r;
    return ok ? 0 : GetLastError();
  }
  uint32_t QueryFsSize(TDeviceHandle handle, TFsSizeInformation& info) override {
    // The static is filled on the first call and keeps its result, null included. ntdll is loaded
    // in every Windows process, so its module handle needs neither loading nor freeing.
    static auto query = reinterpret_cast<TNtQueryVolumeInformationFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryVolumeInformationFile")));
    if (!query) return ERROR_NOT_SUPPORTED;
    IO_STATUS_BLOCK io{};
    constexpr int FileFsSizeInformation = 3;
    LONG status = query(H(handle), &io, &info, sizeof(info), FileFsSizeInformation);
    // An NTSTATUS is negative for warnings and errors. It is not a Win32 error code, so every such
    // status is reported as the one general failure.
    return status >= 0 ? 0 : ERROR_GEN_FAILURE;
  }
  uint32_t SetPosition(TDeviceHandle handle, int64_t offset, int64_t& reached) override {
    LARGE_INTEGER to, now{};
    to.QuadPart = offset;
    // The offset is absolute, counted from the start of the device; on failure `reached` keeps the
    // caller's value.
    if (!SetFilePointerEx(H(handle), to, &now, FILE_BEGIN)) return GetLastError();
    reached = now.QuadPart;
    return 0;
  }
  uint32_t ReadFile(TDeviceHandle handle, void* buffer, uint32_t count, uint32_t& done) override {
    DWORD n = 0;
    BOOL ok = ::ReadFile(H(handle), buffer, count, &n, nullptr);
    done = n;
    return ok ? 0 : GetLastError();
  }
  uint32_t WriteFile(TDeviceHandle handle, const void* buffer, uint32_t count, uint32_t& done) override {
    DWORD n = 0;
    BOOL ok = ::WriteFile(H(handle), buffer, count, &n, nullptr);
    done = n;
    return ok ? 0 : GetLastError();
  }
  uint32_t DriveType(const String& root) override { return GetDriveTypeW(root.c_str()); }
  uint32_t DiskFreeSpace(const String& root) override {
    ULARGE_INTEGER a, b, c;
    // The three byte counts are dropped: the caller learns only whether the volume answers.
    return GetDiskFreeSpaceExW(root.c_str(), &a, &b, &c) ? 0 : GetLastError();
  }
  uint32_t ListDirectory(const String& pattern) override {
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW(pattern.c_str(), &fd);
    // A root directory with no entries also fails here, with ERROR_FILE_NOT_FOUND, so a nonzero
    // answer does not by itself mean that the drive is missing.
    if (f == INVALID_HANDLE_VALUE) return GetLastError();
    FindClose(f);
    return 0;
  }
  String VolumeLabel(const String& root) override { return GetVolumeLabel(root); }
  uint32_t DosDeviceTarget(const String& name, String& target) override {
    wchar_t buf[MAX_PATH + 1] = {};
    // The system fills the buffer with several NUL-terminated strings, the current mapping first;
    // the assignment below stops at the first NUL and so keeps just that one.
    if (QueryDosDeviceW(name.c_str(), buf, MAX_PATH) == 0) return GetLastError();
    target = buf;
    return 0;
  }
  uint32_t EnumerateVolumes(std::vector<String>& names) override {
    names.clear();
    wchar_t buf[MAX_PATH + 1] = {};
    HANDLE f = FindFirstVolumeW(buf, MAX_PATH);
    if (f == INVALID_HANDLE_VALUE) {
      DWORD err = GetLastError();
      return err == ERROR_NO_MORE_FILES ? 0 : err;
    }
    DWORD err = 0;
    do {
      names.push_back(buf);
    } while (FindNextVolumeW(f, buf, MAX_PATH));
    // The loop ends both at the end of the list and on a real error. The code must be read before
    // FindVolumeClose, which may replace it; names gathered until then stay in the list.
    err = GetLastError();
    FindVolumeClose(f);
    return err == ERROR_NO_MORE_FILES ? 0 : err;
  }
  String VolumeMountPoint(const String& volumeName) override {
    String name = volumeName;
    // The system call accepts a volume name only with its trailing backslash.
    if (!name.empty() && name.back() != L'\\') name += L'\\';
    wchar_t buf[1024] = {};
    DWORD len = 0;
    if (!GetVolumePathNamesForVolumeNameW(name.c_str(), buf, 1024, &len)) return String();
    return buf;
  }
  // The leading :: is essential here and below: without it the name would resolve to the member
  // itself and recurse without end.
  uint32_t SetErrorMode(uint32_t mode) override { return ::SetErrorMode(mode); }
  bool IsWinXPOrLater() override { return ::IsWinXPOrLater(); }
  bool IsWinVistaOrLater() override { return ::IsWinVistaOrLater(); }
};

}  // namespace

// The object is built on the first call and lives until the program ends, so the reference may be
// kept.
TDeviceQuery& SystemDeviceQuery() {
  static TSystemDeviceQuery query;
  return query;
}
