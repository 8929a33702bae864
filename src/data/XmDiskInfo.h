#pragma once
// The disks a disk document can be opened on: logical disks (drive letters)
// and physical disks (floppies, hard disks, optical drives by number), with
// the captions the open-disk dialog shows.
#include <functional>
#include <memory>
#include <vector>

#include "data/XmDevices.h"
#include "rtl/Classes.h"

KOV_DECLARE_EXCEPTION(EDiskInfoError, Exception);

class TDiskInfo : public TObject {
 public:
  String DevicePath;
  TDiskType DiskType = dtUnknown;
  // A physical disk: its hardware name. A logical disk: the captions of the
  // physical disks it lies on (empty for one that is not listed).
  std::vector<String> Names;
  wchar_t DriveLetter = 0;
  // A physical disk: its number among the disks of its category, from 1. A
  // logical disk: that of the physical disk it lies on (of the last one),
  // -1 when that one is not listed, 0 when it lies on none.
  int32_t Number = 0;
  String Caption;
  int64_t Size = 0;
  bool Readable = false;
  bool Writable = false;
  // The locale's list separator, taken when the disk was listed.
  String ListSeparator = L",";

  String GetVolumeNamesText() const;
};

class TDiskInfoList : public TObject {
 public:
  TDiskInfoList(bool onlyAccessible, TDeviceQuery& query);
  ~TDiskInfoList() override = default;

  // Lists the disks again. With onlyAccessible, physical disks that cannot
  // be read are left out. Raises the administrator message when no disk of
  // a kind could be listed and some were refused for lack of rights.
  void Refresh(bool onlyAccessible);

  int GetLogicalDiskCount() const { return static_cast<int>(logical_.size()); }
  int GetPhysicalDiskCount() const { return static_cast<int>(physical_.size()); }
  TDiskInfo* GetLogicalDisk(int index) const;
  TDiskInfo* GetPhysicalDisks(int index) const;
  // The physical disk whose path names the same device, or null.
  TDiskInfo* FindPhysical(const String& devicePath) const;

 private:
  void EnumeratePhysical();
  void EnumerateLogical();
  bool Probe(const String& path, TDeviceHandle& handle, TDiskGeometry& geometry);
  void ProbeAccess(TDiskInfo& disk);
  bool GeometrySize(TDeviceHandle handle, bool isDriveLetterPath, int64_t& size);
  String HardwareName(TDeviceHandle handle, TDiskType diskType);
  std::vector<String> PhysicalDisksOf(TDeviceHandle volume, const String& driveName, TDiskType diskType);
  [[noreturn]] void RaiseAdministratorMessage();

  TDeviceQuery& query_;
  std::vector<std::unique_ptr<TDiskInfo>> logical_;
  std::vector<std::unique_ptr<TDiskInfo>> physical_;
  bool denied_ = false;
  String listSeparator_;
};

// Text comparison of the open-disk dialog's sort: the system locale's order,
// case-sensitive (ordinal where there is no locale).
int CompareLocaleText(const String& a, const String& b);
// The sort order of the open-disk dialog's columns: 0 the drive letters when
// both disks have one, else the captions; 1 the type texts; 2 the sizes; 3
// the hardware names.
int CompareDiskInfos(const TDiskInfo& a, const TDiskInfo& b, int column);
// The locale's list separator ("," where there is no locale).
String LocaleListSeparator();
