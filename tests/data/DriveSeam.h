#pragma once
// A disk image standing in for a raw device: its bytes in a stream (memory
// or a file), sectors that fail, and counters of the device transfers. The
// drive streams a factory opens on it share the one device, as the locks of
// a disk document share the one disk.
#include <memory>
#include <set>
#include <vector>

#include "data/XmDriveStreams.h"

struct TSeamDevice {
  std::unique_ptr<TStream> Image;
  uint32_t SectorSize = 512;
  uint32_t Capacity = 65536;
  // Transfers that touch these sectors fail as a bad sector does.
  std::set<int64_t> FailingSectors;
  // Reads fail with an error that is no device error.
  bool ThrowHard = false;
  // Opening fails with this system error.
  uint32_t OpenError = 0;
  // What locking the volumes reports (empty: all locked).
  String LockVolumesResult;

  int DeviceReads = 0;
  int DeviceWrites = 0;
  std::vector<std::pair<int64_t, int32_t>> ReadLog, WriteLog;  // (first sector, bytes)
  int Opens = 0;
  std::vector<uint16_t> Modes;
  int VolumeLocks = 0;
  int VolumeUnlocks = 0;
};

class TImageDriveStream : public TDriveStream {
 public:
  TImageDriveStream(TSeamDevice& device, const String& devicePath) : TDriveStream(devicePath), device_(device) {
    if (device.OpenError) throw ESecStrmCreateError(SysErrorMessage(device.OpenError));
    ++device.Opens;
    size_ = device.Image->GetSize();
    InitWindow(device.SectorSize, device.Capacity);
  }
  void ReadSectors(int64_t firstSector, void* buffer, int32_t byteCount) override {
    ++device_.DeviceReads;
    device_.ReadLog.push_back({firstSector, byteCount});
    if (device_.ThrowHard) throw EReadError(L"the image went away");
    Check(firstSector, byteCount, 23);
    device_.Image->SetPosition(firstSector * device_.SectorSize);
    device_.Image->ReadBuffer(buffer, byteCount);
  }
  void WriteSectors(int64_t firstSector, const void* buffer, int32_t byteCount) override {
    ++device_.DeviceWrites;
    device_.WriteLog.push_back({firstSector, byteCount});
    Check(firstSector, byteCount, 29);
    device_.Image->SetPosition(firstSector * device_.SectorSize);
    device_.Image->WriteBuffer(buffer, byteCount);
  }
  String LockVolumes(const TConfirmDismountEvent&) override {
    ++device_.VolumeLocks;
    return device_.LockVolumesResult;
  }
  void UnlockVolumes() override { ++device_.VolumeUnlocks; }
  uint32_t GetBytesPerSector() const override { return device_.SectorSize; }

 private:
  void Check(int64_t firstSector, int32_t byteCount, uint32_t error) {
    int64_t last = firstSector + (byteCount + device_.SectorSize - 1) / device_.SectorSize;
    for (int64_t s = firstSector; s < last; ++s)
      if (device_.FailingSectors.count(s)) throw EOSError(SysErrorMessage(error), error);
  }
  TSeamDevice& device_;
};

inline TDriveStreamFactory SeamFactory(TSeamDevice& device) {
  return [&device](const String& path, uint16_t mode) -> std::unique_ptr<TDriveStream> {
    device.Modes.push_back(mode);
    return std::make_unique<TImageDriveStream>(device, path);
  };
}
