#include "app/DocumentFiles.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/AppStrings.h"
#include "data/DataStrings.h"
#include "data/XmFileCopy.h"
#include "data/XmFileIdentity.h"
#include "data/XmFileStreams.h"
#include "document/Document.h"
#include "document/DocumentOpen.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmProgress.h"
#include "foundation/XmSystem.h"
#include "rtl/RtlStrings.h"
#include "rtl/WinClasses.h"

namespace {

// Closes a handle on every way out.
struct THandleGuard {
  HANDLE Handle;
  explicit THandleGuard(HANDLE h) : Handle(h) {}
  ~THandleGuard() {
    if (Handle != INVALID_HANDLE_VALUE && Handle) CloseHandle(Handle);
  }
  THandleGuard(const THandleGuard&) = delete;
  THandleGuard& operator=(const THandleGuard&) = delete;
};

[[noreturn]] void RaiseCreateError(const String& fileName, DWORD error) {
  throw EFCreateError(Format(LoadStr(SFCreateError), {ExpandFileName(fileName), SysErrorMessage(error)}));
}

String WithFullStop(String text) {
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

int AskSaveAnyway(const String& error) {
  return ShowMessageBox(Format(LoadStr(SBackupErrorQuestion), {WithFullStop(error)}), String(),
                        MB_YESNO | MB_ICONWARNING);
}

// A file system that keeps no security information is no failure.
bool IsUnsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_FUNCTION;
}

}  // namespace

TSaveAsTarget ClassifySaveAsTarget(TDocument* doc, const String& fileName,
                                   const std::vector<TDocument*>& documents) {
  if (!doc->FileName.empty() && IsSameFile(doc->FileName, fileName)) return TSaveAsTarget::OwnFile;
  TDocument* other = FindDocumentByFileName(documents, fileName);
  return other && other != doc ? TSaveAsTarget::OtherDocument : TSaveAsTarget::NewFile;
}

// ---------------------------------------------------------------------------
// Writing to a new file

namespace {

// A name beside the target that no file has; the file is created empty.
String CreateTemporaryFile(const String& target, HANDLE& handle) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    String name = target + L".~" + IntToHex(static_cast<uint32_t>(GetTickCount() + attempt * 7919u), 8) + L".tmp";
    handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return name;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  RaiseCreateError(target, GetLastError());
}

// Copies the readable bytes of the stream's `count` from `start` into `out`,
// which holds zeros there already (made that size): what the stream cannot
// read (a bad sector, a process's memory without access) stays zero instead
// of taking what the buffer held before, and a run of it is passed over
// whole (most of a process's address space is such a run). `onProgress`
// gets the bytes done after each block. The answer counts what stayed zero.
TUnreadBytes CopyReadableRange(TLockableStream* stream, int64_t start, int64_t count, TStream& out,
                               const std::function<void(int64_t done)>& onProgress) {
  constexpr int64_t kBlock = 131072;
  TUnreadBytes unread;
  auto note = [&unread](int64_t at, int64_t n) {
    if (n <= 0) return;
    if (unread.Count == 0) unread.First = at;
    unread.Count += n;
  };
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kBlock)));
  std::vector<TSection> holes;
  for (int64_t done = 0; done < count;) {
    stream->SetPosition(start + done);
    const int64_t skipped = std::min(count - done, stream->SkipUnAccessibleForward(true, false));
    note(start + done, skipped);
    done += skipped;
    if (done < count) {
      const int64_t at = start + done, n = std::min(kBlock, count - done);
      stream->SetPosition(at);
      stream->ReadBuffer(buffer.data(), n);
      // Unreadable further on in the block, each byte counted once however
      // the stream reported it.
      holes.clear();
      for (int i = 0; i < stream->GetUnAccessibleSectionCount(); ++i) {
        const TSection s = stream->GetUnAccessibleSections(i);
        const int64_t from = std::max(s.Start, at), to = std::min(s.Start + s.Length, at + n);
        if (from < to) holes.push_back({from, to - from});
      }
      std::sort(holes.begin(), holes.end(), [](const TSection& a, const TSection& b) { return a.Start < b.Start; });
      int64_t counted = at;
      for (const TSection& h : holes) {
        std::fill(buffer.begin() + (h.Start - at), buffer.begin() + (h.Start + h.Length - at), uint8_t{0});
        const int64_t from = std::max(h.Start, counted);
        note(from, h.Start + h.Length - from);
        counted = std::max(counted, h.Start + h.Length);
      }
      out.SetPosition(done);
      out.WriteBuffer(buffer.data(), n);
      done += n;
    }
    onProgress(done);
  }
  return unread;
}

// "512 bytes", "1,536 bytes (1.50 KiB)": the exact count, and the readable
// size where it says more.
String ByteCountText(int64_t count) {
  if (count < 1024) return FormatWithThousands(LoadStr(SByteCount), {count});
  return FormatWithThousands(LoadStr(SByteCountAndSize), {count, FormatByteSize(count, 2)});
}

// What a save wrote as zeros, told as a warning once it is done. A
// process's memory is left untold: most of its address space has no memory
// behind it, and a dump shows that as zeros, as the user expects. A disk,
// a disk image or a file with bytes that could not be read is told how
// many were, and where the first of them is.
String UnreadNote(const TDocument* doc, const String& fileName, const TUnreadBytes& unread) {
  if (unread.Count == 0 || doc->Kind == dkProcessMemory) return String();
  return Format(LoadStr(SUnreadWrittenAsZeros), {ExpandFileName(fileName), ByteCountText(unread.Count), unread.First});
}

void WarnOfUnreadBytes(const String& note) {
  if (!note.empty()) ShowMessageBox(note, String(), MB_OK | MB_ICONWARNING);
}

}  // namespace

TUnreadBytes WriteStreamToNewFile(TLockableStream* stream, int64_t start, int64_t count, const String& fileName,
                                  const String& caption, int64_t progressBase) {
  const String target = ExpandFileName(fileName);
  // An existing target that cannot be written is refused before anything is copied.
  DWORD oldAttributes = GetFileAttributesW(target.c_str());
  if (oldAttributes != INVALID_FILE_ATTRIBUTES) {
    if (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) RaiseCreateError(target, ERROR_ACCESS_DENIED);
    HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) RaiseCreateError(target, GetLastError());
    CloseHandle(probe);
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  const String temporary = CreateTemporaryFile(target, handle);
  TUnreadBytes unread;
  try {
    {
      THandleGuard guard(handle);
      handle = INVALID_HANDLE_VALUE;
      THandleStream out(guard.Handle);
      TStreamLock lock(stream, false, loReportInDialog);
      lock.RequireGranted();
      try {
        out.SetSize(count);
      } catch (const Exception& e) {
        // A process's whole address space (128 TiB) is more than most file
        // systems hold in one file: the user learns what was asked of it.
        throw EDocumentFileError(Format(LoadStr(SFileSizeRefused), {target, ByteCountText(count), e.Message}));
      }
      TProgressRun progress(caption, String(), progressBase, progressBase + count, true);
      unread = CopyReadableRange(stream, start, count, out, [&](int64_t copied) {
        if (UpdateProgress(caption, String(), progressBase + copied, true) == prCancelled) Abort();
      });
      if (!FlushFileBuffers(guard.Handle)) RaiseCreateError(target, GetLastError());
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      RaiseCreateError(target, GetLastError());
  } catch (...) {
    DeleteFileW(temporary.c_str());
    throw;
  }
  // The file written over keeps its attributes (hidden, system, archive).
  if (oldAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), oldAttributes);
  return unread;
}

void SaveDocumentToNewFile(TDocument* doc, const String& fileName) {
  const String target = ExpandFileName(fileName);
  TEditStream* data = doc->Data();
  const String unread = UnreadNote(doc, target, WriteStreamToNewFile(data, 0, data->GetSize(), target,
                                                                      LoadStr(SSaving), 0));
  // Every byte is in the file from here: what keeps the document from
  // showing it is told as that, not as a failed save.
  String saved = Format(LoadStr(SSavedNotSwitched), {target});
  if (!unread.empty()) saved += L"\r\n\r\n" + unread;
  try {
    doc->ReloadFromFile(target);
  } catch (const EAbort&) {
    // The lock error has been told.
    throw EDocumentNotSwitched(saved);
  } catch (const Exception& e) {
    throw EDocumentNotSwitched(saved + L"\r\n\r\n" + e.Message);
  } catch (const std::bad_alloc&) {
    throw EDocumentNotSwitched(saved + L"\r\n\r\n" + SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY));
  } catch (const std::exception& e) {
    throw EDocumentNotSwitched(saved + L"\r\n\r\n" + Utf8ToString(e.what()));
  }
  WarnOfUnreadBytes(unread);
}

void SaveSelectionToFile(TDocument* doc, TByteRange selection, const String& fileName,
                         const std::vector<TDocument*>& documents) {
  // The file of an open document, even this one's, is read while it would be written.
  if (FindDocumentByFileName(documents, fileName))
    throw EDocumentFileError(Format(LoadStr(SFileOpenInDocument), {ExpandFileName(fileName)}));
  // The selection is the view's; the bytes are the document's.
  WarnOfUnreadBytes(UnreadNote(doc, fileName,
                               WriteStreamToNewFile(doc->Data(), selection.Start, selection.Length, fileName,
                                                    LoadStr(SSavingSelection), selection.Start)));
}

// ---------------------------------------------------------------------------
// Backups

String BackupFileName(const String& fileName) { return fileName + L".bak"; }

namespace {

// Source times onto the target: creation, last access, last write.
void CopyFileTimes(HANDLE source, const String& target) {
  FILETIME created, accessed, written;
  if (!GetFileTime(source, &created, &accessed, &written)) RaiseLastOSError();
  HANDLE h = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastOSError();
  THandleGuard guard(h);
  if (!SetFileTime(h, &created, &accessed, &written)) RaiseLastOSError();
}

void CopyAttributesAndSecurity(const String& source, const String& backup) {
  DWORD attributes = GetFileAttributesW(source.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !SetFileAttributesW(backup.c_str(), attributes)) RaiseLastOSError();
  CopyFileSecurity(source, backup);
}

void CopyToBackup(TDocument* doc, const String& backup) {
  const String& source = doc->FileName;
  auto* base = dynamic_cast<TLockableFileStream*>(doc->Data()->Base());
  // A document with unsaved edits holds its file for writing and lets others
  // only read: the copy goes through the document's own handle.
  if (base && base->GetFileHandle() != INVALID_HANDLE_VALUE) {
    CopyOpenFile(base->GetFileHandle(), backup);
  } else {
    HANDLE h = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) RaiseLastOSError();
    THandleGuard guard(h);
    CopyOpenFile(h, backup);
  }
  CopyAttributesAndSecurity(source, backup);
}

// Bytes copied between background flushes. Kicked after every 4 MiB block,
// the flushes ran back to back (about 180 for a GiB, each committing the
// file system's journal) and a traced save spent most of its time in the
// copy's write() calls; fewer, longer flushes keep the disk as busy.
constexpr int64_t kBackgroundFlushStride = int64_t(64) << 20;

// Writes a file's pages to the disk on a thread of its own while the copy
// into it goes on, so the flush at the end has little left to wait for and
// the disk works while the copy does. Its failure is kept for the caller:
// the system reports a failed write-back once.
class TBackgroundFlush {
 public:
  explicit TBackgroundFlush(HANDLE file) : file_(file), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (wake_) thread_ = std::thread([this] { Run(); });
  }
  ~TBackgroundFlush() {
    Stop();
    if (wake_) CloseHandle(wake_);
  }
  // More was written: flush again once the flush under way is done.
  void Kick() {
    if (wake_) SetEvent(wake_);
  }
  // Waits for the thread; then one last flush, raising the first failure.
  void Finish() {
    Stop();
    if (error_) RaiseOSError(error_);
    if (!FlushFileBuffers(file_)) RaiseLastOSError();
  }

 private:
  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    SetEvent(wake_);
    thread_.join();
  }
  void Run() {
    while (WaitForSingleObject(wake_, INFINITE) == WAIT_OBJECT_0 && !stop_)
      if (!error_ && !FlushFileBuffers(file_)) error_ = GetLastError();
  }
  HANDLE file_;
  HANDLE wake_;
  std::atomic<bool> stop_{false};
  std::atomic<DWORD> error_{0};
  std::thread thread_;
};

}  // namespace

void CopyOpenFile(HANDLE source, const String& target) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(source, &size)) RaiseLastOSError();
  HANDLE h = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseCreateError(target, GetLastError());
  try {
    THandleGuard guard(h);
    const String caption = LoadStr(SCreatingBackup);
    TProgressRun progress(caption, String(), 0, size.QuadPart, true);
    // The backup is on the disk before the file it keeps is written over.
    TBackgroundFlush flush(h);
    int64_t kicked = 0;
    CopyFileData(source, h, size.QuadPart, [&](int64_t done) {
      if (done - kicked >= kBackgroundFlushStride) {
        kicked = done;
        flush.Kick();
      }
      if (UpdateProgress(caption, String(), done, true) == prCancelled) Abort();
    });
    flush.Finish();
    // A Cancel the window took in while it showed the last block still
    // counts: nothing has been written over yet.
    if (UpdateProgress(caption, String(), size.QuadPart, true) == prCancelled) Abort();
  } catch (...) {
    // Cancelled or failed: no half copy is left.
    DeleteFileW(target.c_str());
    throw;
  }
  CopyFileTimes(source, target);
}

void CopyFileSecurity(const String& source, const String& target) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  THandleGuard tokenGuard(token);
  TOKEN_PRIVILEGES enable{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
  if (!LookupPrivilegeValueW(nullptr, SE_SECURITY_NAME, &enable.Privileges[0].Luid)) return;
  TOKEN_PRIVILEGES previous{};
  DWORD previousSize = sizeof previous;
  // Without the privilege the system access list cannot be read: no copy.
  if (!AdjustTokenPrivileges(token, FALSE, &enable, sizeof previous, &previous, &previousSize) ||
      GetLastError() == ERROR_NOT_ALL_ASSIGNED)
    return;
  struct TRestorePrivilege {
    HANDLE Token;
    TOKEN_PRIVILEGES* Previous;
    ~TRestorePrivilege() { AdjustTokenPrivileges(Token, FALSE, Previous, 0, nullptr, nullptr); }
  } restore{token, &previous};
  const SECURITY_INFORMATION what =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  if (!GetFileSecurityW(source.c_str(), what, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    if (IsUnsupported(GetLastError())) return;
    RaiseLastOSError();
  }
  std::vector<BYTE> descriptor(needed ? needed : 1);
  if (!GetFileSecurityW(source.c_str(), what, descriptor.data(), static_cast<DWORD>(descriptor.size()), &needed)) {
    if (IsUnsupported(GetLastError())) return;
    RaiseLastOSError();
  }
  if (!SetFileSecurityW(target.c_str(), what, descriptor.data())) {
    if (IsUnsupported(GetLastError())) return;
    RaiseLastOSError();
  }
}

void MakeBackupFile(TDocument* doc, bool makeBackupFiles) {
  if (!makeBackupFiles || doc->FileName.empty() || !IsExistingFile(doc->FileName)) return;
  const String backup = BackupFileName(doc->FileName);
  bool cancelled = false;
  TStreamLock lock(doc->Data(), false, 0, [&](const String& msg, bool, TLockOptions) {
    if (AskSaveAnyway(msg) != IDYES) cancelled = true;
  });
  if (!lock.Granted()) {
    // Refused: the user chose whether to save without a backup.
    if (cancelled) Abort();
    return;
  }
  try {
    CopyToBackup(doc, backup);
  } catch (const EAbort&) {
    DeleteFileW(backup.c_str());
    if (ShowMessageBox(LoadStr(SSaveWithoutBackupQuestion), String(), MB_YESNO | MB_ICONQUESTION) != IDYES) Abort();
  } catch (const Exception& e) {
    DeleteFileW(backup.c_str());
    if (AskSaveAnyway(e.Message) != IDYES) Abort();
  }
}

// ---------------------------------------------------------------------------
// Save and Save as

namespace {

// A named file written in place. One that another program changed since the
// document read it is asked about first: the edits would land at offsets
// that no longer hold what was shown.
void SaveFileInPlace(TDocument* doc, bool makeBackupFiles) {
  if (doc->SourceChangedSinceRead() &&
      ShowMessageBox(Format(LoadStr(SSourceChangedQuestion), {ExpandFileName(doc->FileName)}), String(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    Abort();
  TBackupFile backup(makeBackupFiles);
  doc->Save(&backup);
}

}  // namespace

bool SaveToOriginOrAskName(TDocument* doc, bool makeBackupFiles, const std::vector<TDocument*>& documents,
                           const std::function<String(TDocument*)>& askFileName) {
  if (doc->Kind == dkProcessMemory || doc->Kind == dkDisk) {
    if (ShowMessageBox(LoadStr(SDirectWriteQuestion), String(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
      doc->Save();
    return false;
  }
  if (!doc->FileName.empty()) {
    SaveFileInPlace(doc, makeBackupFiles);
    return true;
  }
  String fileName = askFileName ? askFileName(doc) : String();
  if (fileName.empty()) return false;
  SaveDocumentAs(doc, fileName, makeBackupFiles, documents);
  return true;
}

void SaveDocumentAs(TDocument* doc, const String& fileName, bool makeBackupFiles,
                    const std::vector<TDocument*>& documents) {
  switch (ClassifySaveAsTarget(doc, fileName, documents)) {
    case TSaveAsTarget::OwnFile:
      SaveFileInPlace(doc, makeBackupFiles);
      return;
    case TSaveAsTarget::OtherDocument:
      throw EDocumentFileError(Format(LoadStr(SFileOpenInDocument), {ExpandFileName(fileName)}));
    case TSaveAsTarget::NewFile:
      SaveDocumentToNewFile(doc, fileName);
      return;
  }
}
