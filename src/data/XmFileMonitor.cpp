/*
 * Watches one directory, or the folders of a list of files, on a worker thread and passes changes
 * to a message-only window, whose procedure calls OnChange on the thread that made the monitor.
 * Start builds the worker, which sets up its watches in its constructor and then waits on their
 * handles. In file mode a signal leads to a look at the directory entry, and a message is posted
 * if the stored snapshot differs. Messages carry a generation, so Resync can void those still
 * queued. A change of the watched set while running stops the worker and starts another, handing
 * over the old snapshots.
 */
#include "data/XmFileMonitor.h"

#include <utility>
#include <vector>

#include "gui/Forms.h"
#include "gui/WindowClass.h"

namespace {

// Its wParam is the generation the worker was started with, its lParam the index of the changed
// file in the sorted list, or -1 in directory mode.
constexpr UINT kChangeMessage = WM_APP;
// A worker ended with an error; the monitor's failures list holds its text.
constexpr UINT kFailureMessage = WM_APP + 1;

// What the application's handler shows for a failure on this thread.
void ReportToApplication(const String& message) {
  Exception e(message);
  if (Application) Application->HandleException(&e);
}
constexpr wchar_t kWindowClass[] = L"TXmFileOrDirMonitorWindow";

// Joins the halves into one number that compares directly: high 1 and low 5 give 4294967301.
uint64_t FileTimeValue(const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

String FolderOf(const String& fileName) {
  wchar_t full[MAX_PATH * 4];
  wchar_t* namePart = nullptr;
  // On success namePart points into full at the last component, so "C:\data\a.bin" splits into
  // "C:\data\" and "a.bin". It stays null when the path ends in a backslash; that case, a failure
  // and an overlong path fall back to the current directory.
  DWORD n = GetFullPathNameW(fileName.c_str(), MAX_PATH * 4, full, &namePart);
  if (n == 0 || n >= MAX_PATH * 4 || !namePart) {
    wchar_t cur[MAX_PATH * 4];
    DWORD c = GetCurrentDirectoryW(MAX_PATH * 4, cur);
    return String(cur, c);
  }
  return String(full, static_cast<size_t>(namePart - full));
}

// The file's name within its folder, as change records give it.
String NameInFolder(const String& fileName) {
  wchar_t full[MAX_PATH * 4];
  wchar_t* namePart = nullptr;
  DWORD n = GetFullPathNameW(fileName.c_str(), MAX_PATH * 4, full, &namePart);
  if (n == 0 || n >= MAX_PATH * 4 || !namePart) return fileName;
  return String(namePart);
}

String WithTrailingBackslash(const String& s) {
  if (!s.empty() && s.back() != L'\\' && s.back() != L'/') return s + L'\\';
  return s;
}

}  // namespace

DWORD NotifyFilterOf(TXmNotifyKinds kinds) {
  static const DWORD bits[] = {FILE_NOTIFY_CHANGE_FILE_NAME,  FILE_NOTIFY_CHANGE_DIR_NAME,
                               FILE_NOTIFY_CHANGE_ATTRIBUTES, FILE_NOTIFY_CHANGE_SIZE,
                               FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_LAST_ACCESS,
                               FILE_NOTIFY_CHANGE_CREATION,   FILE_NOTIFY_CHANGE_SECURITY};
  DWORD filter = 0;
  // Bit i of the set selects entry i, so the table must keep the order of TXmNotifyKind. The
  // default set has bits 0, 1 and 4 and gives the file name, directory name and last write
  // filters.
  for (int i = 0; i < 8; ++i)
    if (kinds & (1u << i)) filter |= bits[i];
  return filter;
}

// Reads the directory entry without opening the file, so a file another program holds exclusively
// can still be looked at. A missing file gives the default snapshot with Exists false.
TFileSnapshot TFileSnapshot::Take(const String& fileName) {
  TFileSnapshot s;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(fileName.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return s;
  FindClose(h);
  s.Exists = true;
  s.Size = static_cast<int64_t>((uint64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow);
  s.Attributes = fd.dwFileAttributes;
  s.LastWriteTime = FileTimeValue(fd.ftLastWriteTime);
  s.CreationTime = FileTimeValue(fd.ftCreationTime);
  s.LastAccessTime = FileTimeValue(fd.ftLastAccessTime);
  return s;
}

bool TFileSnapshot::Refresh(const String& fileName, DWORD m) {
  TFileSnapshot n = Take(fileName);
  // Appearing or vanishing counts as a change whatever the filter; the other fields count only if
  // their bit is set. With the last write bit alone, a change of attributes leaves the stored
  // snapshot as it was and answers false.
  bool changed = n.Exists != Exists || ((m & FILE_NOTIFY_CHANGE_ATTRIBUTES) && n.Attributes != Attributes) ||
                 ((m & FILE_NOTIFY_CHANGE_SIZE) && n.Size != Size) ||
                 ((m & FILE_NOTIFY_CHANGE_LAST_WRITE) && n.LastWriteTime != LastWriteTime) ||
                 ((m & FILE_NOTIFY_CHANGE_LAST_ACCESS) && n.LastAccessTime != LastAccessTime) ||
                 ((m & FILE_NOTIFY_CHANGE_CREATION) && n.CreationTime != CreationTime);
  if (changed) {
    // Take leaves Polled false, since it describes how the file is watched and not its entry.
    // Without carrying it over, a polled file would drop out of the timer's rounds after its first
    // change.
    bool polled = Polled;
    *this = n;
    Polled = polled;
  }
  return changed;
}

// ---------------------------------------------------------------------------
// The worker

namespace {

// One watched folder of file mode. The folder's change records name the
// files that changed, so a change of another file of the folder (a log being
// written, a tracer's output) costs the watched files no look at all; a
// plain change notification would say only that something in the folder
// changed.
struct TFolderWatch {
  HANDLE Dir = INVALID_HANDLE_VALUE;
  OVERLAPPED Overlapped{};
  std::vector<DWORD> Records = std::vector<DWORD>(8192);  // 32 KiB, DWORD-aligned as the records need
  std::vector<size_t> Members;                            // indices of its files in the list
  std::vector<String> Names;                              // their names within the folder
  bool Pending = false;

  ~TFolderWatch() {
    // CancelIoEx is used because the first request is made on the thread that calls Start while
    // the watch is usually closed on the worker; CancelIo would reach only the calling thread's
    // requests. The wait then lasts until the system has let go of Records and Overlapped.
    if (Pending) {
      // The buffer must outlive the request.
      CancelIoEx(Dir, &Overlapped);
      DWORD n;
      GetOverlappedResult(Dir, &Overlapped, &n, TRUE);
    }
    if (Dir != INVALID_HANDLE_VALUE) CloseHandle(Dir);
    if (Overlapped.hEvent) CloseHandle(Overlapped.hEvent);
  }
  // On false the caller falls back to polling the folder's files; the destructor closes whatever
  // was opened by then. Backup semantics are required to open a folder at all, and sharing delete
  // lets others rename or remove it meanwhile.
  bool Open(const String& folder) {
    Overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!Overlapped.hEvent) return false;
    Dir = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    return Dir != INVALID_HANDLE_VALUE;
  }
  // Asks for the next changes (filter without subtree).
  bool Arm(DWORD filter) {
    // The event is manual-reset, so it must be cleared before a new request. The request
    // overwrites Records, so Concerned has to read the previous results first.
    ResetEvent(Overlapped.hEvent);
    Pending = ReadDirectoryChangesW(Dir, Records.data(), static_cast<DWORD>(Records.size() * sizeof(DWORD)), FALSE,
                                    filter, nullptr, &Overlapped, nullptr) != FALSE;
    return Pending;
  }
  // The members the completed request concerns: those its records name, all
  // of them when the records were lost (too many changes at once) or the
  // request failed (the re-arm that follows reports a folder that is gone).
  std::vector<size_t> Concerned() {
    Pending = false;
    DWORD bytes = 0;
    if (!GetOverlappedResult(Dir, &Overlapped, &bytes, FALSE)) bytes = 0;
    if (bytes == 0) return Members;
    std::vector<bool> named(Members.size(), false);
    const auto* at = reinterpret_cast<const BYTE*>(Records.data());
    const auto* end = at + bytes;
    for (;;) {
      const auto* r = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
      // FileNameLength counts bytes and the name has no terminating null: a length of 10 is 5
      // characters.
      String name(r->FileName, r->FileNameLength / sizeof(wchar_t));
      // A short (8.3) name cannot be matched to a long one here: look at all.
      bool shortName = name.find(L'~') != String::npos;
      for (size_t i = 0; i < Members.size(); ++i)
        if (shortName || CompareText(name, Names[i]) == 0) named[i] = true;
      // Offsets are relative to the current record and 0 marks the last one. The check against end
      // keeps the walk within the bytes the request delivered.
      if (r->NextEntryOffset == 0 || at + r->NextEntryOffset >= end) break;
      at += r->NextEntryOffset;
    }
    std::vector<size_t> out;
    for (size_t i = 0; i < Members.size(); ++i)
      if (named[i]) out.push_back(Members[i]);
    return out;
  }
};

}  // namespace

class TChangeWatchThread : public TThread {
 public:
  TChangeWatchThread(const String& directory, const TStringList& files, bool subtree, DWORD filter,
                     const std::vector<std::pair<String, TFileSnapshot>>* last, HWND window, uint32_t generation,
                     std::shared_ptr<std::atomic<uint64_t>> checks)
      : TThread(true), directory_(directory), subtree_(subtree), filter_(filter), window_(window),
        generation_(generation), checks_(std::move(checks)) {
    killEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!killEvent_) RaiseLastOSError();
    for (int i = 0; i < files.Count(); ++i) files_.push_back({files[i], TFileSnapshot::Take(files[i])});
    if (last) {
      // Changes between the previous watch and this one are reported now.
      DWORD m = filter_ & ~(FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SECURITY);
      for (size_t i = 0; i < files_.size(); ++i)
        for (const auto& [name, snap] : *last)
          if (CompareText(name, files_[i].first) == 0) {
            // Works on a copy, as files_ already holds the fresh snapshot. A file that is not in
            // the previous list has nothing to compare with and is not reported; if a was watched
            // and b is new, only a can be posted here.
            TFileSnapshot old = snap;
            if (old.Refresh(files_[i].first, m)) Post(static_cast<int>(i));
          }
    }
    dirMode_ = files_.empty();
    // The kill event takes index 0 and stays there. handles_ and folderOfHandle_ run in parallel,
    // so every push to one needs a push to the other.
    handles_.push_back(killEvent_);
    folderOfHandle_.push_back(nullptr);
    Setup();
  }
  ~TChangeWatchThread() override {
    Close(timer_);
    if (killEvent_) CloseHandle(killEvent_);
  }
  void Kill() {
    // Terminate comes first: the event wakes the worker, which then tests Terminated to leave its
    // loop.
    Terminate();
    SetEvent(killEvent_);
  }
  std::vector<std::pair<String, TFileSnapshot>> Snapshots() {
    std::lock_guard<std::mutex> g(snapLock_);
    return files_;
  }
  // Called on the worker with the text of the error that ends it.
  std::function<void(const String&)> OnFailure;

 protected:
  // Runs in the constructor, on the caller's thread, so that every change
  // after Start returns is seen.
  void Setup() {
    const DWORD fileFilter = filter_ & ~(FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SECURITY);
    try {
      if (dirMode_) {
        // With neither files nor a directory only the kill event is left, and the worker ends at
        // once without an error.
        if (directory_.empty()) return;
        HANDLE h = FindFirstChangeNotificationW(WithTrailingBackslash(directory_).c_str(), subtree_, filter_);
        if (h == INVALID_HANDLE_VALUE) RaiseLastOSError();
        handles_.push_back(h);
        folderOfHandle_.push_back(nullptr);
      } else {
        TStringList folders;
        folders.SetSorted(true);
        folders.Duplicates = dupIgnore;
        std::vector<std::vector<size_t>> members;
        for (size_t i = 0; i < files_.size(); ++i) {
          String folder = FolderOf(files_[i].first);
          int idx;
          if (!folders.Find(folder, idx)) {
            idx = folders.Add(folder);
            members.insert(members.begin() + idx, std::vector<size_t>{});
          }
          members[static_cast<size_t>(idx)].push_back(i);
        }
        bool needTimer = false;
        for (int f = 0; f < folders.Count(); ++f) {
          auto watch = std::make_unique<TFolderWatch>();
          watch->Members = members[static_cast<size_t>(f)];
          for (size_t i : watch->Members) watch->Names.push_back(NameInFolder(files_[i].first));
          // A folder that cannot be opened or watched has its files polled by the timer instead,
          // and its watch is destroyed at the end of this pass.
          bool polled = !watch->Open(folders[f]) || !watch->Arm(fileFilter);
          for (size_t i : watch->Members) files_[i].second.Polled = polled;
          if (polled) {
            needTimer = true;
          } else {
            handles_.push_back(watch->Overlapped.hEvent);
            folderOfHandle_.push_back(watch.get());
            // The watch lives on the heap, so the pending request's pointers to its Overlapped and
            // Records, and the one in folderOfHandle_, stay valid when this vector grows.
            folders_.push_back(std::move(watch));
          }
        }
        if (needTimer) {
          timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
          if (!timer_) RaiseLastOSError();
          Arm(timer_);
          handles_.push_back(timer_);
          folderOfHandle_.push_back(nullptr);
        }
      }
    } catch (...) {
      // The worker ends with it, as it would have on its own.
      setupError_ = std::current_exception();
    }
  }

  void Execute() override {
    try {
      Watch();
    } catch (const Exception& e) {
      // Reports the error at once, then rethrows it so that Stop can also find it in
      // FatalException.
      if (OnFailure) OnFailure(e.Message);
      throw;
    } catch (const std::exception& e) {
      if (OnFailure) OnFailure(Utf8ToString(e.what()));
      throw;
    }
  }

 private:
  void Watch() {
    const DWORD fileFilter = filter_ & ~(FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SECURITY);
    std::vector<HANDLE>& handles = handles_;
    HANDLE timer = timer_;
    const bool dirMode = dirMode_;
    try {
      if (setupError_) std::rethrow_exception(setupError_);
      if (handles.size() < 2) return;
      while (!Terminated()) {
        DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        if (r == WAIT_FAILED) RaiseLastOSError();
        // When several handles are signalled the lowest index wins, so the kill event at 0 goes
        // before any change. Index 0 and unexpected results go back to the Terminated test.
        size_t k = r - WAIT_OBJECT_0;
        if (k == 0 || k >= handles.size()) continue;
        if (handles[k] == timer) {
          for (size_t i = 0; i < files_.size(); ++i)
            if (files_[i].second.Polled) Compare(i, fileFilter);
          // The timer fires once per setting. Setting it again after the round counts the second
          // from the end of the looks, so slow ones cannot pile up.
          Arm(timer);
        } else {
          if (dirMode) {
            // No file can be named in directory mode, so the index is -1.
            Post(-1);
            if (!FindNextChangeNotification(handles[k])) RaiseLastOSError();
          } else {
            TFolderWatch* watch = folderOfHandle_[k];
            for (size_t i : watch->Concerned()) Compare(i, fileFilter);
            // Fails when the folder is gone, for example, and that ends the whole worker, the
            // watches of other folders included.
            if (!watch->Arm(fileFilter)) RaiseLastOSError();
          }
        }
      }
    } catch (...) {
      Close(timer);
      throw;
    }
    Close(timer);
  }

  void Post(int index) { PostMessageW(window_, kChangeMessage, generation_, static_cast<LPARAM>(index)); }
  void Compare(size_t i, DWORD filter) {
    bool changed;
    ++*checks_;
    {
      // Snapshots may copy files_ from the monitor's thread at this moment, so the update happens
      // under the lock. The message is posted after the lock is released.
      std::lock_guard<std::mutex> g(snapLock_);
      changed = files_[i].second.Refresh(files_[i].first, filter);
    }
    if (changed) Post(static_cast<int>(i));
  }
  // A negative due time is relative and in units of 100 ns, so 10,000,000 of them make one second.
  // The period of 0 makes it fire once.
  static void Arm(HANDLE timer) {
    LARGE_INTEGER due;
    due.QuadPart = -10000000;  // one second from now
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) RaiseLastOSError();
  }
  void Close(HANDLE timer) {
    // Closes the directory notification alone: the timer is closed below, and a folder's event
    // belongs to its TFolderWatch. The kill event stays open, because Stop may still signal a
    // worker that has already ended.
    for (size_t i = 1; i < handles_.size(); ++i)
      if (handles_[i] != timer && !folderOfHandle_[i]) FindCloseChangeNotification(handles_[i]);
    folders_.clear();
    if (timer) CloseHandle(timer);
    // With the lists cut to the kill event and no timer left, the second call, from the
    // destructor, finds nothing to close.
    timer_ = nullptr;
    handles_.resize(1);
    folderOfHandle_.resize(1);
  }

  String directory_;
  std::vector<std::pair<String, TFileSnapshot>> files_;
  std::mutex snapLock_;
  bool subtree_;
  DWORD filter_;
  HWND window_;
  uint32_t generation_;
  std::shared_ptr<std::atomic<uint64_t>> checks_;
  HANDLE killEvent_ = nullptr;
  bool dirMode_ = false;
  std::vector<HANDLE> handles_;
  std::vector<TFolderWatch*> folderOfHandle_;  // null for the kill event, the timer and a directory watch
  std::vector<std::unique_ptr<TFolderWatch>> folders_;
  HANDLE timer_ = nullptr;
  std::exception_ptr setupError_;
};

// ---------------------------------------------------------------------------
// TXmFileOrDirMonitor

TXmFileOrDirMonitor::TXmFileOrDirMonitor() {
  files_.SetSorted(true);
  files_.Duplicates = dupIgnore;
  RegisterWindowClass({.Name = kWindowClass, .Proc = &TXmFileOrDirMonitor::WindowProc});
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
  if (!window_) RaiseLastOSError();
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TXmFileOrDirMonitor::~TXmFileOrDirMonitor() {
  try {
    Stop();
  } catch (...) {
  }
  if (window_) {
    // Detaches the window first, so that a message arriving during its destruction finds no
    // monitor to call.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK TXmFileOrDirMonitor::WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kChangeMessage) {
    auto* self = reinterpret_cast<TXmFileOrDirMonitor*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    // Only Resync raises the generation, so a change queued before a plain Stop still reaches
    // OnChange, while one queued before a Resync is dropped.
    if (self && static_cast<uint32_t>(wp) == self->generation_ && self->OnChange) {
      // A window procedure lets no exception through: the application's
      // handler shows it.
      try {
        self->OnChange(self, static_cast<int>(lp));
      } catch (const Exception& e) {
        if (Application) Application->HandleException(&e);
      } catch (const std::exception& e) {
        ReportToApplication(Utf8ToString(e.what()));
      } catch (...) {
        ReportToApplication(L"Unknown error in the change handler");
      }
    }
    return 0;
  }
  if (msg == kFailureMessage) {
    // The watch has ended: the user learns that outside changes are no
    // longer noticed.
    auto* self = reinterpret_cast<TXmFileOrDirMonitor*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (self)
      for (const String& failure : self->TakeFailures()) ReportToApplication(failure);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

std::vector<String> TXmFileOrDirMonitor::TakeFailures() {
  std::lock_guard<std::mutex> g(failureLock_);
  // Takes the whole list at once: of two queued failure messages the first shows both texts and
  // the second finds none.
  return std::exchange(failures_, {});
}

void TXmFileOrDirMonitor::Start() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (started_) return;
  thread_ = std::make_unique<TChangeWatchThread>(directory_, files_, Subtree, NotifyFilterOf(NotifyKinds),
                                                 lastSnapshots_.empty() ? nullptr : &lastSnapshots_, window_,
                                                 generation_.load(), checks_);
  // The handler must be in place before the thread runs. It may use this monitor because Stop
  // waits for the worker before the monitor goes away.
  thread_->OnFailure = [this](const String& message) {
    {
      std::lock_guard<std::mutex> g(failureLock_);
      failures_.push_back(message);
    }
    PostMessageW(window_, kFailureMessage, 0, 0);
  };
  lastSnapshots_.clear();
  thread_->Start();
  started_ = true;
}

void TXmFileOrDirMonitor::Stop() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!started_) return;
  thread_->Kill();
  // Waiting with lock_ held cannot deadlock, as the worker takes only snapLock_ and failureLock_.
  // FatalException is read once the worker has finished.
  thread_->WaitFor();
  lastError_.clear();
  if (thread_->FatalException) {
    try {
      std::rethrow_exception(thread_->FatalException);
    } catch (const Exception& e) {
      lastError_ = e.Message;
    } catch (...) {
      lastError_ = L"?";
    }
  }
  thread_.reset();
  started_ = false;
}

void TXmFileOrDirMonitor::Resync() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Messages already posted belong to the old state and are dropped; a new
  // watch takes fresh snapshots.
  ++generation_;
  if (!started_) return;
  Stop();
  Start();
}

void TXmFileOrDirMonitor::FilesChanged() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!started_) return;
  // The worker may still note a change between this copy and its end. The new worker then reports
  // it a second time, rather than the change being lost.
  lastSnapshots_ = thread_->Snapshots();
  Stop();
  Start();
}

void TXmFileOrDirMonitor::SetDirectory(const String& value) {
  if (SameText(value, directory_)) return;
  directory_ = value;
  bool had = files_.Count() > 0;
  files_.Clear();
  // Setting a directory drops the file list, since a list with any file in it puts the worker in
  // file mode.
  if (had || started_) FilesChanged();
}

void TXmFileOrDirMonitor::SetFiles(const TStringList& files) {
  // The list passed in must not be this monitor's own Files(), which is emptied before the copying
  // starts.
  directory_.clear();
  files_.Clear();
  for (int i = 0; i < files.Count(); ++i) files_.Add(files[i]);
  Subtree = false;
  FilesChanged();
}

void TXmFileOrDirMonitor::AddFile(const String& fileName) {
  // A name already listed is ignored, but a running watch is rebuilt all the same. Adding a file
  // to a directory watch turns it into a file watch, though directory_ keeps its value.
  files_.Add(fileName);
  FilesChanged();
}
