#include "data/XmFileMonitor.h"

#include <utility>
#include <vector>

#include "gui/Forms.h"
#include "gui/WindowClass.h"

namespace {

constexpr UINT kChangeMessage = WM_APP;
// A worker ended with an error; the monitor's failures list holds its text.
constexpr UINT kFailureMessage = WM_APP + 1;

// What the application's handler shows for a failure on this thread.
void ReportToApplication(const String& message) {
  Exception e(message);
  if (Application) Application->HandleException(&e);
}
constexpr wchar_t kWindowClass[] = L"TXmFileOrDirMonitorWindow";

uint64_t FileTimeValue(const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

String FolderOf(const String& fileName) {
  wchar_t full[MAX_PATH * 4];
  wchar_t* namePart = nullptr;
  DWORD n = GetFullPathNameW(fileName.c_str(), MAX_PATH * 4, full, &namePart);
  if (n == 0 || n >= MAX_PATH * 4 || !namePart) {
    wchar_t cur[MAX_PATH * 4];
    DWORD c = GetCurrentDirectoryW(MAX_PATH * 4, cur);
    return String(cur, c);
  }
  return String(full, static_cast<size_t>(namePart - full));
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
  for (int i = 0; i < 8; ++i)
    if (kinds & (1u << i)) filter |= bits[i];
  return filter;
}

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
  bool changed = n.Exists != Exists || ((m & FILE_NOTIFY_CHANGE_ATTRIBUTES) && n.Attributes != Attributes) ||
                 ((m & FILE_NOTIFY_CHANGE_SIZE) && n.Size != Size) ||
                 ((m & FILE_NOTIFY_CHANGE_LAST_WRITE) && n.LastWriteTime != LastWriteTime) ||
                 ((m & FILE_NOTIFY_CHANGE_LAST_ACCESS) && n.LastAccessTime != LastAccessTime) ||
                 ((m & FILE_NOTIFY_CHANGE_CREATION) && n.CreationTime != CreationTime);
  if (changed) {
    bool polled = Polled;
    *this = n;
    Polled = polled;
  }
  return changed;
}

// ---------------------------------------------------------------------------
// The worker

class TChangeWatchThread : public TThread {
 public:
  TChangeWatchThread(const String& directory, const TStringList& files, bool subtree, DWORD filter,
                     const std::vector<std::pair<String, TFileSnapshot>>* last, HWND window, uint32_t generation)
      : TThread(true), directory_(directory), subtree_(subtree), filter_(filter), window_(window),
        generation_(generation) {
    killEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!killEvent_) RaiseLastOSError();
    for (int i = 0; i < files.Count(); ++i) files_.push_back({files[i], TFileSnapshot::Take(files[i])});
    if (last) {
      // Changes between the previous watch and this one are reported now.
      DWORD m = filter_ & ~(FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SECURITY);
      for (size_t i = 0; i < files_.size(); ++i)
        for (const auto& [name, snap] : *last)
          if (CompareText(name, files_[i].first) == 0) {
            TFileSnapshot old = snap;
            if (old.Refresh(files_[i].first, m)) Post(static_cast<int>(i));
          }
    }
    dirMode_ = files_.empty();
    handles_.push_back(killEvent_);
    filesOfHandle_.push_back({});
    Setup();
  }
  ~TChangeWatchThread() override {
    Close(handles_, timer_);
    timer_ = nullptr;
    if (killEvent_) CloseHandle(killEvent_);
  }
  void Kill() {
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
        if (directory_.empty()) return;
        HANDLE h = FindFirstChangeNotificationW(WithTrailingBackslash(directory_).c_str(), subtree_, filter_);
        if (h == INVALID_HANDLE_VALUE) RaiseLastOSError();
        handles_.push_back(h);
        filesOfHandle_.push_back({});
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
          HANDLE h = FindFirstChangeNotificationW(folders[f].c_str(), FALSE, fileFilter);
          bool polled = h == INVALID_HANDLE_VALUE;
          for (size_t i : members[static_cast<size_t>(f)]) files_[i].second.Polled = polled;
          if (polled) {
            needTimer = true;
          } else {
            handles_.push_back(h);
            filesOfHandle_.push_back(members[static_cast<size_t>(f)]);
          }
        }
        if (needTimer) {
          timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
          if (!timer_) RaiseLastOSError();
          Arm(timer_);
          handles_.push_back(timer_);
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
        size_t k = r - WAIT_OBJECT_0;
        if (k == 0 || k >= handles.size()) continue;
        if (handles[k] == timer) {
          for (size_t i = 0; i < files_.size(); ++i)
            if (files_[i].second.Polled) Compare(i, fileFilter);
          Arm(timer);
        } else {
          if (dirMode)
            Post(-1);
          else
            for (size_t i : filesOfHandle_[k]) Compare(i, fileFilter);
          if (!FindNextChangeNotification(handles[k])) RaiseLastOSError();
        }
      }
    } catch (...) {
      Close(handles, timer);
      timer_ = nullptr;
      throw;
    }
    Close(handles, timer);
    timer_ = nullptr;
  }

  void Post(int index) { PostMessageW(window_, kChangeMessage, generation_, static_cast<LPARAM>(index)); }
  void Compare(size_t i, DWORD filter) {
    bool changed;
    {
      std::lock_guard<std::mutex> g(snapLock_);
      changed = files_[i].second.Refresh(files_[i].first, filter);
    }
    if (changed) Post(static_cast<int>(i));
  }
  static void Arm(HANDLE timer) {
    LARGE_INTEGER due;
    due.QuadPart = -10000000;  // one second from now
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) RaiseLastOSError();
  }
  static void Close(std::vector<HANDLE>& handles, HANDLE timer) {
    for (size_t i = 1; i < handles.size(); ++i)
      if (handles[i] != timer) FindCloseChangeNotification(handles[i]);
    if (timer) CloseHandle(timer);
    handles.resize(1);
  }

  String directory_;
  std::vector<std::pair<String, TFileSnapshot>> files_;
  std::mutex snapLock_;
  bool subtree_;
  DWORD filter_;
  HWND window_;
  uint32_t generation_;
  HANDLE killEvent_ = nullptr;
  bool dirMode_ = false;
  std::vector<HANDLE> handles_;
  std::vector<std::vector<size_t>> filesOfHandle_;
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
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK TXmFileOrDirMonitor::WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kChangeMessage) {
    auto* self = reinterpret_cast<TXmFileOrDirMonitor*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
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
  return std::exchange(failures_, {});
}

void TXmFileOrDirMonitor::Start() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (started_) return;
  thread_ = std::make_unique<TChangeWatchThread>(directory_, files_, Subtree, NotifyFilterOf(NotifyKinds),
                                                 lastSnapshots_.empty() ? nullptr : &lastSnapshots_, window_,
                                                 generation_.load());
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
  lastSnapshots_ = thread_->Snapshots();
  Stop();
  Start();
}

void TXmFileOrDirMonitor::SetDirectory(const String& value) {
  if (SameText(value, directory_)) return;
  directory_ = value;
  bool had = files_.Count() > 0;
  files_.Clear();
  if (had || started_) FilesChanged();
}

void TXmFileOrDirMonitor::SetFiles(const TStringList& files) {
  directory_.clear();
  files_.Clear();
  for (int i = 0; i < files.Count(); ++i) files_.Add(files[i]);
  Subtree = false;
  FilesChanged();
}

void TXmFileOrDirMonitor::AddFile(const String& fileName) {
  files_.Add(fileName);
  FilesChanged();
}
