#pragma once
// Watches a directory, or a list of files, for changes made from outside and
// reports them on the thread that created the monitor.
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/WinClasses.h"

enum TXmNotifyKind : uint32_t {
  nkFilenameChange = 1 << 0,
  nkDirNameChange = 1 << 1,
  nkAttributesChange = 1 << 2,
  nkSizeChange = 1 << 3,
  nkLastWriteChange = 1 << 4,
  nkLastAccessChange = 1 << 5,
  nkCreationChange = 1 << 6,
  nkSecurityChange = 1 << 7,
};
using TXmNotifyKinds = uint32_t;

// The change-notification filter of a set of kinds.
DWORD NotifyFilterOf(TXmNotifyKinds kinds);

// What a directory entry said about a watched file.
struct TFileSnapshot {
  bool Exists = false;
  int64_t Size = 0;
  uint32_t Attributes = 0;
  uint64_t LastWriteTime = 0, CreationTime = 0, LastAccessTime = 0;
  bool Polled = false;
  static TFileSnapshot Take(const String& fileName);
  // Compares with a fresh snapshot under `filter`; on a difference takes
  // its values and answers true.
  bool Refresh(const String& fileName, DWORD filter);
};

using TFileOrDirChangeEvent = std::function<void(TObject* sender, int index)>;

class TChangeWatchThread;

class TXmFileOrDirMonitor : public TObject {
 public:
  TXmFileOrDirMonitor();
  ~TXmFileOrDirMonitor() override;
  TXmFileOrDirMonitor(const TXmFileOrDirMonitor&) = delete;
  TXmFileOrDirMonitor& operator=(const TXmFileOrDirMonitor&) = delete;

  void Start();
  void Stop();
  bool Started() const { return started_; }
  // Takes the watched files' present state as known; changes seen so far
  // (also those already on their way to OnChange) are not reported.
  void Resync();

  const String& Directory() const { return directory_; }
  void SetDirectory(const String& value);
  const TStringList& Files() const { return files_; }
  void SetFiles(const TStringList& files);
  void AddFile(const String& fileName);
  TXmNotifyKinds NotifyKinds = nkFilenameChange | nkDirNameChange | nkLastWriteChange;
  bool Subtree = false;
  TFileOrDirChangeEvent OnChange;
  // The error that ended the last worker, if one did (known after Stop).
  // It also goes to the application's exception handler as it happens, as
  // does an exception that OnChange lets through.
  const String& LastError() const { return lastError_; }
  // How many times a worker has looked at a watched file's directory entry
  // since the monitor was made: what watching costs the system.
  uint64_t Checks() const { return checks_->load(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  void FilesChanged();
  std::vector<String> TakeFailures();

  String directory_;
  TStringList files_;
  bool started_ = false;
  std::unique_ptr<TChangeWatchThread> thread_;
  HWND window_ = nullptr;
  std::recursive_mutex lock_;
  // Messages carry the generation they were posted in; older ones are stale.
  std::atomic<uint32_t> generation_{0};
  std::vector<std::pair<String, TFileSnapshot>> lastSnapshots_;
  String lastError_;
  // Shared with the workers, which may outlive a snapshot copy of it.
  std::shared_ptr<std::atomic<uint64_t>> checks_ = std::make_shared<std::atomic<uint64_t>>(0);
  // Errors of workers not yet handed to the application (worker to window).
  std::mutex failureLock_;
  std::vector<String> failures_;
};
