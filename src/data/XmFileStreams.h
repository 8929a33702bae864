#pragma once
// File streams: a plain stream over an opened file, and the lockable stream
// of file and disk-image documents, which holds the file open only while
// locked and reports outside changes of it.
#include <windows.h>

#include <memory>
#include <optional>

#include "data/XmFileMonitor.h"
#include "data/XmStreams.h"
#include "rtl/WinClasses.h"

// The file name with its full path.
String ExpandFileName(const String& fileName);

class TXmFileStream : public THandleStream {
 public:
  // Mode 0xFF00 creates (replaces) the file; otherwise the low two bits are
  // the access (0 read, 1 write, 2 both) and bits 4-7 the sharing.
  TXmFileStream(const String& fileName, uint16_t mode, bool errorTextOnly);
  ~TXmFileStream() override;
  int64_t GetSize() override;
  const String FileName;
};

class TLockableFileStream : public TLockableStream {
 public:
  explicit TLockableFileStream(const String& fileName);
  ~TLockableFileStream() override;

  const String FileName;
  // Why the file cannot be opened for writing at all (no permission, a
  // read-only file, a write-protected medium, an immutable file), as the
  // system says it; empty when it can, or when only another program's use
  // keeps it from writing for now (a write lock then fails and says so).
  String WriteRefusal() const override;
  // A read lock would be granted now: the file exists and no program holds
  // it against reading.
  bool ReadLockPossible() const;
  // The open file's handle while locked, else INVALID_HANDLE_VALUE (-1).
  HANDLE GetFileHandle() const;
  bool IsVirtual() const override { return false; }
  int64_t SkipUnAccessibleForward(bool needRead, bool needWrite) override;
  int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite) override;
  // Also takes the file's state as the one read (below).
  void AcceptCurrentState() override;
  void Flush() override;
  // The file's size and last-write time as the document read them, so that
  // a save can tell whether another program changed the file since: taken
  // when an edit layer is made over the stream and after a save.
  void TakeReadState() override;
  // The file's size or last-write time differ from the state taken; false
  // before one was taken and for a file that cannot be looked at (the save
  // then fails on its own).
  bool ChangedSinceRead() const override;
  TXmFileOrDirMonitor& Monitor() { return *monitor_; }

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
  struct TFileState {
    int64_t Size = 0;
    uint64_t LastWriteTime = 0;
    bool operator==(const TFileState&) const = default;
  };
  std::optional<TFileState> CurrentState() const;
  std::optional<TFileState> readState_;
  std::unique_ptr<TXmFileStream> file_;
  std::unique_ptr<TXmFileOrDirMonitor> monitor_;
};
