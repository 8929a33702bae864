#pragma once
// The virtual address space of another running process as one stream
// (position = address). Regions without the asked access are unaccessible
// sections; what the system fails to read is too, and a write that cannot be
// done fails with the address, so no edit is counted as saved that was not.
#include <functional>
#include <memory>
#include <vector>

#include "data/XmStreams.h"
#include "foundation/XmProcessBitness.h"

KOV_DECLARE_EXCEPTION(EMemoryStreamError, ESectionStreamError);
KOV_DECLARE_EXCEPTION(EMemoryStreamCreateError, EMemoryStreamError);

// Page protections as the platform numbers them.
namespace memprot {
constexpr uint32_t NoAccess = 0x01, ReadOnly = 0x02, ReadWrite = 0x04, WriteCopy = 0x08, Execute = 0x10,
                   ExecuteRead = 0x20, ExecuteReadWrite = 0x40, ExecuteWriteCopy = 0x80, Guard = 0x100;
}
bool IsReadableProtection(uint32_t protection);
bool IsWritableProtection(uint32_t protection);

struct TMemoryRegion {
  int64_t Start = 0;
  int64_t Last = 0;  // inclusive
  // Of a committed region; NoAccess for free and reserved ones.
  uint32_t Protection = memprot::NoAccess;
  bool operator==(const TMemoryRegion&) const = default;
};

// What the stream needs of another process: Windows opens the process, the
// tests fake one.
class TMemoryAccess {
 public:
  struct TRegionInfo {
    int64_t Base = 0;
    int64_t Size = 0;
    bool Committed = false;
    uint32_t Protection = 0;
  };
  virtual ~TMemoryAccess() = default;
  virtual TProcessBitness Bitness() = 0;
  // The highest address a 64-bit process of this system can use.
  virtual int64_t HighestApplicationAddress() = 0;
  // The region holding `address`; false when the system gives no full answer.
  virtual bool Query(int64_t address, TRegionInfo& info) = 0;
  // 0 or the system's error code; `done` is what was copied even then.
  virtual uint32_t ReadMemory(int64_t address, void* buffer, size_t count, size_t& done) = 0;
  virtual uint32_t WriteMemory(int64_t address, const void* buffer, size_t count, size_t& done) = 0;
  // Has `onExit` called once, on the main thread, when the process ends;
  // nothing after the access is freed.
  virtual void WatchExit(std::function<void()> onExit) = 0;
};

class TForeignMemoryStream : public TSectionStream {
 public:
  TForeignMemoryStream(uint32_t processId, std::unique_ptr<TMemoryAccess> access);
#ifdef _WIN32
  // Opens the process: access 1 = read, 2 = write (flags).
  TForeignMemoryStream(uint32_t processId, uint8_t access);
#endif
  ~TForeignMemoryStream() override;

  int64_t GetSize() override { return size_; }
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) override;
  int64_t SkipUnAccessibleForward(bool needRead, bool needWrite) override;
  int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite) override;

  // Takes the region table again (the position goes to 0).
  void Refresh();
  int GetMemoryRegionCount() const { return static_cast<int>(regions_.size()); }
  const TMemoryRegion& GetMemoryRegions(int index) const;
  const std::vector<TMemoryRegion>& MemoryRegions() const { return regions_; }
  // Index of the region holding `address` (binary search).
  size_t RegionIndexOf(int64_t address) const;

  const uint32_t ProcessID;
  TProcessBitness Bitness() const { return bitness_; }
  bool ProcessExited() const { return exited_; }
  TNotifyEvent OnProcessExit;

 private:
  int64_t LargestAddress() const;
  int64_t BuildRegionTable();
  bool Acceptable(const TMemoryRegion& r, bool needRead, bool needWrite) const;
  void ReadChunk(int64_t address, uint8_t* buffer, int64_t count);

  std::unique_ptr<TMemoryAccess> access_;
  std::vector<TMemoryRegion> regions_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  TProcessBitness bitness_ = pbUnknown;
  bool exited_ = false;
};
