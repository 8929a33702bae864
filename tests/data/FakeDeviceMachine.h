/*
 * Tests fill Devices, Roots and Volumes, run the code under test against the interface, then read
 * the logs. OpenFile turns a path into a handle number that remembers the path, the access and a
 * position, and later calls on the handle find the device again through that path. Reads and
 * writes share one routine that works sector by sector on the device's bytes. Results are error
 * codes, with 0 for success.
 */
#pragma once
// A scripted machine behind TDeviceQuery: devices with the answers a test
// gives them (geometry, extents, names, refusals, bytes and bad sectors),
// drive roots and volumes; it logs the calls the code under test makes and
// counts the handles left open.
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/XmDevices.h"

// The state belongs to the device and is shared by all handles open on it. An empty optional means
// the device does not support that question, and the request is refused.
struct TFakeDevice {
  // Refusals: of every open for queries, of opens asking read or write access.
  uint32_t QueryOpenError = 0;
  uint32_t ReadOpenError = 0;
  uint32_t WriteOpenError = 0;

  std::optional<int64_t> Length;
  std::optional<TDiskGeometry> Geometry;
  std::optional<TDiskGeometryEx> GeometryEx;
  std::optional<TFsSizeInformation> FsSize;
  std::optional<std::vector<TDiskExtent>> Extents;  // a volume's
  std::optional<TStorageDeviceNumber> DeviceNumber;
  std::optional<std::pair<std::string, std::string>> VendorProduct;

  uint32_t LockError = 0;
  uint32_t DismountError = 0;
  // Set by a lock request and cleared by an unlock request. Closing a handle leaves it as it is,
  // so a test can see whether the code under test unlocked.
  bool Locked = false;
  int DismountCalls = 0;

  // Transfers: whole aligned sectors only, as without system buffering.
  uint32_t SectorSize = 512;
  // The size of this vector, not Length, decides where transfers end. A disk can therefore claim a
  // huge length without using memory, but a test must fill this before sectors can be read.
  std::vector<uint8_t> Bytes;
  // Sector numbers in units of SectorSize, not byte offsets.
  std::set<int64_t> BadSectors;       // reads fail
  std::set<int64_t> BadWriteSectors;  // writes fail
  // Logged once the handle, access and alignment checks pass, before any byte moves, so transfers
  // that then fail are listed too.
  std::vector<std::pair<int64_t, uint32_t>> Reads, Writes;  // (offset, bytes)
};

// A letter with no entry at all acts as a drive that does not exist. An entry without DosTarget
// exists but has no device name to report.
struct TFakeRoot {
  uint32_t DriveType = devio::DriveFixed;
  uint32_t FreeSpaceError = 0;
  uint32_t ListError = 0;
  String Label;
  std::optional<String> DosTarget;
};

class TFakeMachine : public TDeviceQuery {
 public:
  std::map<String, TFakeDevice> Devices;  // keyed by upper-case path
  std::map<wchar_t, TFakeRoot> Roots;      // by upper-case letter
  std::vector<String> Volumes;
  uint32_t VolumeEnumError = 0;
  // Keys lack the trailing backslash that AddVolume gives the names in Volumes, and they are
  // looked up as given, without a change of case.
  std::map<String, String> MountPoints;
  bool Vista = true;
  bool XP = true;

  struct TOpenCall {
    String Path;
    uint32_t Access, Share, Flags;
  };
  // Holds refused opens as well, with the path spelled as the caller passed it.
  std::vector<TOpenCall> Opens;
  std::vector<std::pair<String, uint32_t>> Controls;  // (device path, control code)
  std::vector<uint32_t> ErrorModes;                   // modes set, in order
  uint32_t ErrorMode = 0;

  // Creates a blank device when the path is new, so merely asking for one makes it possible to
  // open it.
  TFakeDevice& Device(const String& path) { return Devices[UpperCase(path)]; }
  TFakeRoot& Root(wchar_t letter) { return Roots[static_cast<wchar_t>(std::towupper(letter))]; }
  int OpenHandles() const { return static_cast<int>(handles_.size()); }
  int ControlCount(const String& path, uint32_t code) const {
    int n = 0;
    // Controls holds the upper-case key of the device, so the comparison ignores case and a test
    // may use its own spelling.
    for (auto& c : Controls)
      if (SameText(c.first, path) && c.second == code) ++n;
    return n;
  }

  // ----- typical devices
  // A fixed disk of `size` bytes with its hardware name and bytes.
  TFakeDevice& AddHardDisk(int number, int64_t size, std::string vendor, std::string product) {
    TFakeDevice& d = Device(L"\\\\.\\PhysicalDrive" + IntToStr(number));
    TDiskGeometry g;
    g.BytesPerSector = 512;
    g.SectorsPerTrack = 63;
    g.TracksPerCylinder = 255;
    // Whole cylinders of 512 * 63 * 255 = 8225280 bytes. A disk of 1073741824 bytes gets 130 of
    // them, and the remaining 4455424 bytes show only in Length and DiskSize.
    g.Cylinders = size / (512 * 63 * 255);
    g.MediaType = 12;
    d.Geometry = g;
    TDiskGeometryEx gx;
    gx.Geometry = g;
    gx.DiskSize = size;
    d.GeometryEx = gx;
    d.Length = size;
    d.VendorProduct = std::make_pair(std::move(vendor), std::move(product));
    d.DeviceNumber = TStorageDeviceNumber{7, static_cast<uint32_t>(number), 0};
    return d;
  }
  // Leaves GeometryEx and DeviceNumber empty, so those two requests are refused as unsupported.
  TFakeDevice& AddCdRom(int number, int64_t size) {
    TFakeDevice& d = Device(L"\\\\.\\CdRom" + IntToStr(number));
    TDiskGeometry g;
    g.BytesPerSector = 2048;
    g.SectorsPerTrack = 32;
    g.TracksPerCylinder = 64;
    // A cylinder here is 4194304 bytes, so 734003200 bytes make exactly 175.
    g.Cylinders = size / (2048 * 32 * 64);
    g.MediaType = 11;
    d.Geometry = g;
    d.Length = size;
    d.VendorProduct = std::make_pair(std::string("HL-DT-ST"), std::string("DVDRAM"));
    return d;
  }
  // A drive letter whose volume lies on the given disks (one extent each).
  TFakeDevice& AddVolume(wchar_t letter, const String& guid, std::vector<std::pair<uint32_t, int64_t>> extents,
                         uint32_t driveType = devio::DriveFixed, int32_t mediaType = 12) {
    String path = String(L"\\\\.\\") + letter + L":";
    TFakeDevice& d = Device(path);
    TDiskGeometry g;
    g.BytesPerSector = 512;
    g.SectorsPerTrack = 63;
    g.TracksPerCylinder = 255;
    g.MediaType = mediaType;
    d.Geometry = g;
    int64_t total = 0;
    std::vector<TDiskExtent> list;
    for (auto& [disk, length] : extents) {
      TDiskExtent e;
      e.DiskNumber = disk;
      e.StartingOffset = 1048576;
      e.ExtentLength = length;
      total += length;
      list.push_back(e);
    }
    d.Extents = list;
    d.Length = total;
    // The divisor 4096 is 8 * 512, the last two values, so a volume of 1073741824 bytes counts
    // 262144 units.
    d.FsSize = TFsSizeInformation{total / 4096, 0, 8, 512};
    Root(letter).DriveType = driveType;
    if (!guid.empty()) {
      Volumes.push_back(L"\\\\?\\Volume{" + guid + L"}\\");
      // This may add an entry to the map while d is in use. That is fine because references into a
      // std::map survive insertions.
      TFakeDevice& v = Device(L"\\\\?\\Volume{" + guid + L"}");
      // A copy made now: what a test later changes on the returned device does not reach the one
      // under the volume name.
      v = d;
      MountPoints[L"\\\\?\\Volume{" + guid + L"}"] = String(1, letter) + L":\\";
    }
    return d;
  }

  // ----- TDeviceQuery
  uint32_t OpenFile(const String& path, uint32_t access, uint32_t share, uint32_t flags,
                    TDeviceHandle& handle) override {
    Opens.push_back({path, access, share, flags});
    // Set first, so that every refusal below leaves the caller with an invalid handle.
    handle = InvalidDeviceHandle;
    auto it = Devices.find(UpperCase(path));
    if (it == Devices.end()) return devio::ErrorFileNotFound;
    TFakeDevice& d = it->second;
    // An open with no flags counts as one for queries, whatever access it asks. Next, a refusal of
    // reading comes before one of writing when both are asked.
    if (flags == 0 && d.QueryOpenError) return d.QueryOpenError;
    if ((access & devio::AccessGenericRead) && d.ReadOpenError) return d.ReadOpenError;
    if ((access & devio::AccessGenericWrite) && d.WriteOpenError) return d.WriteOpenError;
    // Numbers only go up, so a closed handle stays invalid and cannot be mistaken for a later one.
    handle = nextHandle_++;
    handles_[handle] = {it->first, access, 0};
    return 0;
  }
  uint32_t CloseHandle(TDeviceHandle handle) override {
    // Closing a handle twice gives an error the second time.
    return handles_.erase(handle) ? 0 : devio::ErrorInvalidHandle;
  }
  uint32_t IoControl(TDeviceHandle handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t& returned) override {
    returned = 0;
    TFakeDevice* d = DeviceOf(handle);
    if (!d) return devio::ErrorInvalidHandle;
    // Logged before the code is examined, so unsupported requests are counted too. Calls on an
    // invalid handle are not.
    Controls.push_back({handles_[handle].Path, code});
    // Fixed-size answers are all or nothing: a buffer that is too small gets no bytes and returned
    // stays 0.
    auto answer = [&](const void* data, uint32_t size) -> uint32_t {
      if (outSize < size) return devio::ErrorInsufficientBuffer;
      std::memcpy(out, data, size);
      returned = size;
      return 0;
    };
    constexpr uint32_t invalidFunction = 1;
    switch (code) {
      case devio::IoctlDiskGetLengthInfo:
        return d->Length ? answer(&*d->Length, 8) : invalidFunction;
      case devio::IoctlDiskGetDriveGeometry:
        return d->Geometry ? answer(&*d->Geometry, sizeof(TDiskGeometry)) : invalidFunction;
      case devio::IoctlDiskGetDriveGeometryEx:
        return d->GeometryEx ? answer(&*d->GeometryEx, sizeof(TDiskGeometryEx)) : invalidFunction;
      case devio::IoctlStorageGetDeviceNumber:
        return d->DeviceNumber ? answer(&*d->DeviceNumber, sizeof(TStorageDeviceNumber)) : invalidFunction;
      case devio::IoctlVolumeGetVolumeDiskExtents: {
        if (!d->Extents) return invalidFunction;
        if (outSize < sizeof(TVolumeDiskExtentsHeader)) return devio::ErrorInsufficientBuffer;
        // The header gives the full number of extents even when fewer fit. With two extents and
        // room for one, the caller gets the count 2, one extent and ErrorMoreData, and can ask
        // again with a larger buffer.
        TVolumeDiskExtentsHeader head{static_cast<uint32_t>(d->Extents->size()), 0};
        std::memcpy(out, &head, sizeof(head));
        size_t room = (outSize - sizeof(head)) / sizeof(TDiskExtent);
        size_t n = std::min(room, d->Extents->size());
        std::memcpy(static_cast<uint8_t*>(out) + sizeof(head), d->Extents->data(), n * sizeof(TDiskExtent));
        returned = static_cast<uint32_t>(sizeof(head) + n * sizeof(TDiskExtent));
        return n < d->Extents->size() ? devio::ErrorMoreData : 0;
      }
      case devio::IoctlStorageQueryProperty: {
        if (!d->VendorProduct || inSize < sizeof(TStoragePropertyQuery) || !in) return invalidFunction;
        // Builds the zeroed fixed part followed by both names, each ended by a zero byte. For
        // "HL-DT-ST" and "DVDRAM" after a fixed part of n bytes, the vendor starts at n, the
        // product at n + 9, and the whole takes n + 16.
        std::vector<uint8_t> desc(sizeof(TStorageDeviceDescriptor));
        uint32_t vendor = static_cast<uint32_t>(desc.size());
        desc.insert(desc.end(), d->VendorProduct->first.begin(), d->VendorProduct->first.end());
        desc.push_back(0);
        uint32_t product = static_cast<uint32_t>(desc.size());
        desc.insert(desc.end(), d->VendorProduct->second.begin(), d->VendorProduct->second.end());
        desc.push_back(0);
        uint32_t size = static_cast<uint32_t>(desc.size());
        // The total size goes to byte 4 and the offsets of the two names to bytes 12 and 16,
        // counted from the start of the descriptor.
        std::memcpy(desc.data() + 4, &size, 4);
        std::memcpy(desc.data() + 12, &vendor, 4);
        std::memcpy(desc.data() + 16, &product, 4);
        if (outSize < sizeof(TStorageDescriptorHeader)) return devio::ErrorInsufficientBuffer;
        // A short buffer gets a cut answer and still success, as long as the header fits. The
        // caller can read the total size from it and ask again.
        uint32_t n = std::min(outSize, size);
        std::memcpy(out, desc.data(), n);
        returned = n;
        return 0;
      }
      case devio::FsctlLockVolume:
        if (d->LockError) return d->LockError;
        // A second lock is refused even through the handle that holds the first.
        if (d->Locked) return devio::ErrorAccessDenied;
        d->Locked = true;
        return 0;
      case devio::FsctlUnlockVolume:
        d->Locked = false;
        return 0;
      case devio::FsctlDismountVolume:
        // Counted even when DismountError makes the request fail.
        ++d->DismountCalls;
        return d->DismountError;
      case devio::FsctlAllowExtendedDasdIo:
        return 0;
      default:
        return invalidFunction;
    }
  }
  uint32_t QueryFsSize(TDeviceHandle handle, TFsSizeInformation& info) override {
    TFakeDevice* d = DeviceOf(handle);
    if (!d || !d->FsSize) return devio::ErrorInvalidParameter;
    info = *d->FsSize;
    return 0;
  }
  uint32_t SetPosition(TDeviceHandle handle, int64_t offset, int64_t& reached) override {
    if (!DeviceOf(handle)) return devio::ErrorInvalidHandle;
    // Takes any offset; one that is off a sector boundary is refused only when a transfer is
    // tried.
    handles_[handle].Position = reached = offset;
    return 0;
  }
  uint32_t ReadFile(TDeviceHandle handle, void* buffer, uint32_t count, uint32_t& done) override {
    return Transfer(handle, buffer, count, done, false);
  }
  uint32_t WriteFile(TDeviceHandle handle, const void* buffer, uint32_t count, uint32_t& done) override {
    // The cast is harmless because Transfer only reads from the buffer when it writes to the
    // device.
    return Transfer(handle, const_cast<void*>(buffer), count, done, true);
  }
  uint32_t DriveType(const String& root) override {
    // Uses find rather than Root, since Root would create the drive by being asked about it.
    auto it = Roots.find(static_cast<wchar_t>(std::towupper(root[0])));
    return it == Roots.end() ? devio::DriveNoRootDir : it->second.DriveType;
  }
  uint32_t DiskFreeSpace(const String& root) override {
    auto it = Roots.find(static_cast<wchar_t>(std::towupper(root[0])));
    return it == Roots.end() ? devio::ErrorPathNotFound : it->second.FreeSpaceError;
  }
  uint32_t ListDirectory(const String& pattern) override {
    ListedPatterns.push_back(pattern);
    auto it = Roots.find(static_cast<wchar_t>(std::towupper(pattern[0])));
    return it == Roots.end() ? devio::ErrorPathNotFound : it->second.ListError;
  }
  String VolumeLabel(const String& root) override {
    auto it = Roots.find(static_cast<wchar_t>(std::towupper(root[0])));
    return it == Roots.end() ? String() : it->second.Label;
  }
  uint32_t DosDeviceTarget(const String& name, String& target) override {
    auto it = Roots.find(static_cast<wchar_t>(std::towupper(name[0])));
    if (it == Roots.end() || !it->second.DosTarget) return devio::ErrorFileNotFound;
    target = *it->second.DosTarget;
    return 0;
  }
  uint32_t EnumerateVolumes(std::vector<String>& names) override {
    // The names are handed over even when an error is returned, so a test can script a listing
    // that breaks off.
    names = Volumes;
    return VolumeEnumError;
  }
  String VolumeMountPoint(const String& volumeName) override {
    auto it = MountPoints.find(volumeName);
    return it == MountPoints.end() ? String() : it->second;
  }
  uint32_t SetErrorMode(uint32_t mode) override {
    ErrorModes.push_back(mode);
    // Returns the previous mode so that the caller can restore it. The restoring call is logged
    // too: setting 1 and going back to 0 leaves 1, 0 in ErrorModes.
    uint32_t old = ErrorMode;
    ErrorMode = mode;
    return old;
  }
  bool IsWinXPOrLater() override { return XP; }
  bool IsWinVistaOrLater() override { return Vista; }

  std::vector<String> ListedPatterns;

 private:
  struct THandle {
    String Path;
    uint32_t Access = 0;
    int64_t Position = 0;
  };
  TFakeDevice* DeviceOf(TDeviceHandle h) {
    auto it = handles_.find(h);
    // The stored path is already the upper-case key, so it needs no conversion.
    return it == handles_.end() ? nullptr : &Devices[it->second.Path];
  }
  // Moves whole sectors until one fails, with done counting the bytes moved so far. At position
  // 1024 with 1536 bytes to read and sector 3 bad, sector 2 is copied, done is 512 and the result
  // is 23.
  uint32_t Transfer(TDeviceHandle handle, void* buffer, uint32_t count, uint32_t& done, bool write) {
    done = 0;
    TFakeDevice* d = DeviceOf(handle);
    if (!d) return devio::ErrorInvalidHandle;
    THandle& h = handles_[handle];
    // A handle opened without the matching access is refused here, before the transfer is logged.
    if (!(h.Access & (write ? devio::AccessGenericWrite : devio::AccessGenericRead))) return devio::ErrorAccessDenied;
    const int64_t s = d->SectorSize;
    if (h.Position % s || count % s) return devio::ErrorInvalidParameter;
    (write ? d->Writes : d->Reads).push_back({h.Position, count});
    for (int64_t off = 0; off < count; off += s) {
      int64_t sector = (h.Position + off) / s;
      if ((write ? d->BadWriteSectors : d->BadSectors).count(sector)) return write ? 29u : 23u;
      // A sector must lie wholly within Bytes. A bad sector is reported first, even beyond the
      // end.
      if (h.Position + off + s > static_cast<int64_t>(d->Bytes.size())) return 38;  // end of the device
      uint8_t* dev = d->Bytes.data() + h.Position + off;
      uint8_t* mem = static_cast<uint8_t*>(buffer) + off;
      if (write)
        std::memcpy(dev, mem, static_cast<size_t>(s));
      else
        std::memcpy(mem, dev, static_cast<size_t>(s));
      done += static_cast<uint32_t>(s);
    }
    // Reached only when every sector went through. After a failure the position stays at the start
    // of the request, although done may be above 0.
    h.Position += count;
    return 0;
  }

  std::map<TDeviceHandle, THandle> handles_;
  TDeviceHandle nextHandle_ = 100;
};
