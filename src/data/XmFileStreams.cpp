/*
 * Opens files by a numeric mode and builds on that a stream that has its file open only between
 * DoLock and DoUnlock. The read, write, seek and size calls go to the file opened by the lock, so
 * they need one. Questions about the file's state or about whether it could be opened go by name
 * instead and work unlocked. A monitor runs for the stream's whole life and calls Changed on
 * outside changes; AcceptCurrentState resets it and takes the size and write time that
 * ChangedSinceRead later compares with.
 */
#include "data/XmFileStreams.h"

#include <algorithm>

#include "data/DataStrings.h"
#include "rtl/RtlStrings.h"

String ExpandFileName(const String& fileName) {
  // Asked with no buffer, the call answers the size including the terminating null, and the second
  // call the length without it. For "C:\a" that is 5, then 4, and the resize drops the extra
  // character.
  DWORD n = GetFullPathNameW(fileName.c_str(), 0, nullptr, nullptr);
  if (n == 0) return fileName;
  String out(n, L'\0');
  n = GetFullPathNameW(fileName.c_str(), n, out.data(), nullptr);
  out.resize(n);
  return out;
}

namespace {

// A system text ends in a full stop, as the messages that quote it expect.
String WithFullStop(String text) {
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// TXmFileStream

namespace {

HANDLE OpenFileByMode(const String& fileName, uint16_t mode, bool& creating) {
  // `creating` is set before any failure can return, because the caller picks the exception type
  // by it. A created file is shared with nobody while it is open.
  creating = mode == 0xFF00;
  if (creating)
    return CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD access;
  switch (mode & 3) {
    case 0: access = GENERIC_READ; break;
    case 1: access = GENERIC_WRITE; break;
    case 2: access = GENERIC_READ | GENERIC_WRITE; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  if (mode > 0x4F) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  DWORD share;
  // The low two bits choose the access and bits 4 to 7 the sharing. So 0x22 reads and writes while
  // others may only read, and 0x40 reads while others may read and write. An access of 3 or a mode
  // above 0x4F is refused as an invalid parameter, without touching the file.
  switch (mode & 0xF0) {
    case 0x00:
    case 0x10: share = 0; break;
    case 0x20: share = FILE_SHARE_READ; break;
    case 0x30: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }
  return CreateFileW(fileName.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TXmFileStream::TXmFileStream(const String& fileName, uint16_t mode, bool errorTextOnly)
    : THandleStream(INVALID_HANDLE_VALUE), FileName(fileName) {
  bool creating;
  handle_ = OpenFileByMode(fileName, mode, creating);
  if (handle_ == INVALID_HANDLE_VALUE) {
    // The error code is fetched before anything else, as later system calls could replace it. With
    // errorTextOnly the exception carries the bare system text, for a caller that puts its own
    // message around it.
    String text = SysErrorMessage(GetLastError());
    if (creating) {
      if (errorTextOnly) throw EFCreateError(text);
      throw EFCreateError(Format(LoadStr(SFCreateError), {ExpandFileName(fileName), text}));
    }
    if (errorTextOnly) throw EFOpenError(text);
    throw EFOpenError(Format(LoadStr(SFOpenError), {ExpandFileName(fileName), text}));
  }
}

TXmFileStream::~TXmFileStream() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

int64_t TXmFileStream::GetSize() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_, &size)) RaiseLastOSError();
  return size.QuadPart;
}

// ---------------------------------------------------------------------------
// TLockableFileStream

TLockableFileStream::TLockableFileStream(const String& fileName)
    : TLockableStream(true), FileName(fileName), monitor_(std::make_unique<TXmFileOrDirMonitor>()) {
  monitor_->AddFile(fileName);
  // The monitor reads NotifyKinds and the file list when it starts, so both are set before Start.
  // The file appearing or vanishing is reported too.
  monitor_->NotifyKinds = nkFilenameChange | nkSizeChange | nkLastWriteChange;
  monitor_->OnChange = [this](TObject*, int) { Changed(); };
  monitor_->Start();
}

TLockableFileStream::~TLockableFileStream() {
  // The monitor goes first, because its OnChange calls into this object. Destroying it also
  // destroys the window its messages are queued for.
  if (monitor_) monitor_->Stop();
  monitor_.reset();
  file_.reset();
}

String TLockableFileStream::WriteRefusal() const {
  // Shared with everyone: a program that has the file open meets no
  // conflict here, only what the system allows this program.
  HANDLE h = CreateFileW(FileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return String();
  }
  const DWORD error = GetLastError();
  // Only a denied access or a write-protected medium counts as a refusal. Other errors, such as a
  // sharing violation or a missing file, give an empty text here and show up when a lock is tried.
  if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) return String();
  return WithFullStop(SysErrorMessage(error));
}

bool TLockableFileStream::ReadLockPossible() const {
  // The read lock's own access and sharing.
  HANDLE h = CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

HANDLE TLockableFileStream::GetFileHandle() const { return file_ ? file_->Handle() : INVALID_HANDLE_VALUE; }

void TLockableFileStream::AcceptCurrentState() {
  TLockableStream::AcceptCurrentState();
  // Drops change messages still queued and restarts the watch with fresh snapshots, so that the
  // state accepted here does not come back as an outside change.
  monitor_->Resync();
  TakeReadState();
}

std::optional<TLockableFileStream::TFileState> TLockableFileStream::CurrentState() const {
  // Looks the file up by name, so it needs no lock. A file that cannot be looked at gives nothing.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return TFileState{static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow),
                    (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime};
}

void TLockableFileStream::TakeReadState() { readState_ = CurrentState(); }

bool TLockableFileStream::ChangedSinceRead() const {
  if (!readState_) return false;
  const std::optional<TFileState> now = CurrentState();
  // Any difference counts, an earlier write time included: a file of the same 100 bytes with
  // another time has changed.
  return now && *now != *readState_;
}

void TLockableFileStream::Flush() {
  if (file_ && !FlushFileBuffers(file_->Handle())) RaiseLastOSError();
}

// This and the calls below use file_ unchecked, so they are valid only while a lock is held.
int64_t TLockableFileStream::DoGetSize() { return file_->GetSize(); }
void TLockableFileStream::DoSetSize(int64_t newSize) { file_->SetSize(newSize); }
int32_t TLockableFileStream::DoRead(void* buffer, int32_t count) { return file_->Read(buffer, count); }
int32_t TLockableFileStream::DoWrite(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  DWORD put = 0;
  // A write that fails after some bytes went out still returns their number, so a caller must
  // compare the result with count. An exception means that no byte was reported as written.
  if (WriteFile(file_->Handle(), buffer, static_cast<DWORD>(count), &put, nullptr) || put > 0)
    return static_cast<int32_t>(put);
  // Read before the message is built, since loading and formatting the text may change the last
  // error.
  const DWORD error = GetLastError();
  const String message = Format(LoadStr(SFileWriteFailed), {WithFullStop(SysErrorMessage(error))});
  // These are refused before the file takes a byte; other failures (a disk
  // that filled up or went away) may have come midway.
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_LOCK_VIOLATION)
    throw EWriteRefused(message);
  throw EWriteError(message);
}
int64_t TLockableFileStream::DoSeek(int64_t offset, TSeekOrigin origin) { return file_->Seek(offset, origin); }

void TLockableFileStream::DoLock(int64_t, int64_t, bool forWrite, TLockOptions, const TErrorMessageHandler&) {
  // Locks do not nest at this level: DoUnlock has to close the file before another DoLock, also to
  // go from reading to writing.
  KOV_ASSERT(!file_);
  try {
    // A write lock opens with 0x22, which fails if another program has the file open for writing;
    // a read lock uses 0x40 and tolerates such a writer. The bare error text is asked for because
    // the message below adds the file name.
    file_ = std::make_unique<TXmFileStream>(FileName, forWrite ? 0x22 : 0x40, true);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    throw ELockableStreamError(Format(LoadStr(forWrite ? SCannotOpenForWrite : SCannotOpenForRead),
                                      {ExpandFileName(FileName), WithFullStop(e.Message)}));
  }
}

void TLockableFileStream::DoUnlock() { file_.reset(); }

// An open file is readable throughout: only a file that cannot be opened
// is skipped, whole.
int64_t TLockableFileStream::SkipUnAccessibleForward(bool, bool needWrite) {
  // needRead can be ignored because both lock modes open the file with read access; needWrite
  // alone decides which lock is tried.
  return SkipUnderLock(needWrite, true, [](int64_t) { return int64_t{0}; });
}

int64_t TLockableFileStream::SkipUnAccessibleBackward(bool, bool needWrite) {
  return SkipUnderLock(needWrite, false, [](int64_t) { return int64_t{0}; });
}
