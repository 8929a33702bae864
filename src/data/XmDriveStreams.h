#pragma once
// Raw disk streams: byte reads and writes at any position turned into
// whole-sector transfers through a page-aligned sector window; the device
// implementation over TDeviceQuery; and the lockable stream of disk
// documents, which opens the device per lock and keeps its window between
// locks. Sectors that fail to read are unaccessible sections, never data.
#include <functional>
#include <memory>
#include <optional>

#include "data/XmDevices.h"
#include "data/XmSectorBuffer.h"
#include "data/XmStreams.h"

KOV_DECLARE_EXCEPTION(ESecStrmCreateError, EStreamError);

// A block of whole pages, for unbuffered device transfers.
class TPageBuffer {
 public:
  explicit TPageBuffer(size_t size);
  ~TPageBuffer();
  TPageBuffer(const TPageBuffer&) = delete;
  TPageBuffer& operator=(const TPageBuffer&) = delete;
  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  uint8_t* data_;
  size_t size_;
};

// Byte ranges of a device that failed to read: sorted, disjoint, merged.
class TBadSectorList {
 public:
  void Add(int64_t start, int64_t length);
  void Remove(int64_t start, int64_t length);
  void Clear() { ranges_.clear(); }
  bool Empty() const { return ranges_.empty(); }
  // The range holding `position`, or null.
  const TSection* Find(int64_t position) const;
  // Calls f(start, length) for each part of [start, start + length) that is bad.
  template <class F>
  void ForEachIn(int64_t start, int64_t length, F f) const {
    int64_t end = start + length;
    for (auto it = FirstEndingAfter(start); it != ranges_.end() && it->Start < end; ++it) {
      int64_t a = std::max(start, it->Start), b = std::min(end, it->Start + it->Length);
      if (a < b) f(a, b - a);
    }
  }
  const std::vector<TSection>& Ranges() const { return ranges_; }

 private:
  std::vector<TSection>::const_iterator FirstEndingAfter(int64_t position) const;
  std::vector<TSection> ranges_;
};

// The sector window with what it knows: handed from one drive stream to the
// next between locks.
struct TSectorBufferState {
  TSectorBufferMode Mode = sbmFull;
  std::unique_ptr<TPageBuffer> Buffer;
  int64_t Start = -1;  // device offset of the window's first byte; -1: empty
  int64_t Valid = 0;   // bytes of the window that hold device data
  uint32_t Capacity = 0;
  uint32_t BytesPerSector = 0;
  // Sectors that failed to read, remembered until the next reload.
  TBadSectorList BadSectors;
  // Reused for the transfers beside the window: fresh memory for every
  // transfer costs more than the transfer.
  std::unique_ptr<TPageBuffer> Scratch;
};

// Asked before a volume that cannot be locked is dismounted anyway; false
// leaves it mounted.
using TConfirmDismountEvent = std::function<bool(const String& volume, const String& devicePath)>;

// A byte stream over a sector device. Descendants transfer the sectors.
class TDriveStream : public TSectionStream, public TSectorBufferedStream {
 public:
  explicit TDriveStream(const String& devicePath);

  int64_t GetSize() override { return size_; }
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) override;
  int64_t SkipUnAccessibleForward(bool needRead, bool needWrite) override;
  int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite) override;
  void SetSectorBufferMode(TSectorBufferMode mode) override { window_.Mode = mode; }

  // Whole sectors from `firstSector`; `byteCount` may end inside the last
  // sector of a device whose length is no sector multiple. Failures raise
  // EOSError.
  virtual void ReadSectors(int64_t firstSector, void* buffer, int32_t byteCount) = 0;
  virtual void WriteSectors(int64_t firstSector, const void* buffer, int32_t byteCount) = 0;
  // Locks (and dismounts) the volumes on the device before it is written;
  // returns the error lines of those that could not be (empty: all went well).
  virtual String LockVolumes(const TConfirmDismountEvent& confirm) = 0;
  virtual void UnlockVolumes() = 0;
  virtual uint32_t GetBytesPerSector() const = 0;
  // Reads the window again from the device and forgets the failed sectors.
  virtual void ReloadBuffer();

  uint32_t GetReadAheadSize() const;
  // The window and what it knows, taken out (the stream is left with an
  // empty window) or put in.
  TSectorBufferState TakeBuffer();
  void PutBuffer(TSectorBufferState&& state);
  const TSectorBufferState& Buffer() const { return window_; }

  const String DevicePath;

 protected:
  // Descendants set the size and give the window its buffer.
  void InitWindow(uint32_t bytesPerSector, uint32_t capacity);
  int64_t size_ = 0;
  TSectorBufferState window_;

 private:
  void LoadWindow(int64_t start, int64_t length);
  // A block of `size` bytes for one transfer; a large one only for it.
  uint8_t* ScratchBlock(size_t size, std::unique_ptr<TPageBuffer>& temporary);
  // Reads [start, start + length) (sector aligned) into `dest`; sectors that
  // fail are remembered (and zeroed with zeroBad), sectors known to fail are
  // not read.
  void ReadDeviceRange(int64_t start, uint8_t* dest, int64_t length, bool zeroBad);
  void ReadRun(int64_t start, uint8_t* dest, int64_t length, bool zeroBad);
  // Device bytes [position, +count) beside the window into the caller's memory.
  void ReadBeside(uint8_t* dest, int64_t position, int64_t count);
  void ReadThroughBlock(uint8_t* dest, int64_t position, int64_t count);
  // Copies device bytes [position, +count) from `src` (holding from
  // `srcStart`), listing the failed sectors instead of copying them.
  void CopyOut(uint8_t* dest, int64_t position, int64_t count, const uint8_t* src, int64_t srcStart);
  int64_t position_ = 0;
};

// A drive stream over a device of the machine (a raw disk on Windows).
class TNTDriveStream : public TDriveStream {
 public:
  // Opens with OpenDevice and `mode`; with errorTextOnly a failure raises
  // only the system's text.
  TNTDriveStream(TDeviceQuery& query, const String& devicePath, uint16_t mode, bool errorTextOnly);
  // Opens for queries only (no transfers).
  static std::unique_ptr<TNTDriveStream> CreateForQuery(TDeviceQuery& query, const String& devicePath,
                                                        bool errorTextOnly);
  ~TNTDriveStream() override;

  void ReadSectors(int64_t firstSector, void* buffer, int32_t byteCount) override;
  void WriteSectors(int64_t firstSector, const void* buffer, int32_t byteCount) override;
  String LockVolumes(const TConfirmDismountEvent& confirm) override;
  void UnlockVolumes() override;
  uint32_t GetBytesPerSector() const override { return bytesPerSector_; }

  bool IsVolumePath() const { return isVolumePath_; }
  bool IsDriveLetterPath() const { return isDriveLetterPath_; }

 private:
  TNTDriveStream(TDeviceQuery& query, const String& devicePath, uint16_t mode, bool errorTextOnly, bool forQuery);
  void LockAndDismount(TDeviceHandle volume, const String& volumeName, const TConfirmDismountEvent& confirm);
  void Transfer(int64_t firstSector, void* buffer, int32_t byteCount, bool write);

  TDeviceQuery& query_;
  TDeviceHandle handle_ = InvalidDeviceHandle;
  uint32_t bytesPerSector_ = 0;
  bool isVolumePath_ = false;
  bool isDriveLetterPath_ = false;
  std::vector<TDeviceHandle> openedVolumes_;
  std::vector<TDeviceHandle> lockedVolumes_;
};

// Opens the drive stream of one lock: the device path and the mode (0x42
// read-write, 0x40 read, both sharing read and write).
using TDriveStreamFactory = std::function<std::unique_ptr<TDriveStream>(const String& devicePath, uint16_t mode)>;
TDriveStreamFactory NTDriveStreamFactory(TDeviceQuery& query);

// The stream of a disk document: the device is open only while locked; the
// sector window and the failed sectors are kept from one lock to the next.
class TLockableDriveStream : public TLockableStream, public TSectorBufferedStream {
 public:
  TLockableDriveStream(const String& devicePath, TDriveStreamFactory factory);
#ifdef _WIN32
  // Over the system's device, asking and warning in the program's message boxes.
  explicit TLockableDriveStream(const String& devicePath);
#endif
  ~TLockableDriveStream() override;

  bool IsVirtual() const override { return false; }
  void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) override;
  int64_t SkipUnAccessibleForward(bool needRead, bool needWrite) override;
  int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite) override;

  // The open drive's sector size (valid while locked).
  uint32_t GetSectorSize() const;
  void SetBufferMode(TSectorBufferMode mode);
  void SetSectorBufferMode(TSectorBufferMode mode) override { SetBufferMode(mode); }
  TSectorBufferMode PreferredBufferMode() const { return preferred_; }
  // Reads the window again and forgets the failed sectors (while locked).
  void ReloadBuffer();
  // The drive stream of the current lock, or null.
  TDriveStream* Drive() const { return drive_.get(); }

  const String DevicePath;
  // Before dismounting a volume that cannot be locked (unassigned: never).
  TConfirmDismountEvent OnConfirmDismount;
  // Gets the warning when only a part of the drive could be opened for writing.
  std::function<void(const String& message)> OnPartialWriteAccess;

 protected:
  int64_t DoGetSize() override;
  void DoSetSize(int64_t newSize) override;
  int32_t DoRead(void* buffer, int32_t count) override;
  int32_t DoWrite(const void* buffer, int32_t count) override;
  int64_t DoSeek(int64_t offset, TSeekOrigin origin) override;
  void DoLock(int64_t start, int64_t count, bool forWrite, TLockOptions options,
              const TErrorMessageHandler& handler) override;
  void DoUnlock() override;

 private:
  TDriveStreamFactory factory_;
  std::unique_ptr<TDriveStream> drive_;
  bool driveWritable_ = false;
  std::optional<TSectorBufferState> kept_;
  TSectorBufferMode preferred_ = sbmFull;
};
