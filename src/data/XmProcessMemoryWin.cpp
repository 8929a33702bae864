// Another process's memory through the system.
#include <windows.h>

#include "data/DataStrings.h"
#include "data/XmProcessMemory.h"
#include "foundation/XmSysInfo.h"
#include "foundation/XmSystem.h"

namespace {

// Owns the process handle, which serves the queries, the transfers and the exit wait.
class TProcessMemoryAccess : public TMemoryAccess {
 public:
  TProcessMemoryAccess(uint32_t processId, uint8_t access) {
    // SYNCHRONIZE is needed to wait for the exit, the query right for VirtualQueryEx. With access
    // 0 regions can be listed but no bytes moved.
    DWORD rights = SYNCHRONIZE | PROCESS_QUERY_INFORMATION;
    if (access & 1) rights |= PROCESS_VM_READ;
    if (access & 2) rights |= PROCESS_VM_WRITE | PROCESS_VM_OPERATION;
    process_ = OpenProcess(rights, FALSE, processId);
    // Thrown from the constructor, so the destructor does not run and has no null handle to close.
    if (!process_) throw EMemoryStreamCreateError(Format(LoadStr(SProcessCannotBeOpened), {processId}));
  }
  ~TProcessMemoryAccess() override {
    wait_.reset();  // cancels the wait, which uses the handle
    CloseHandle(process_);
  }
  TProcessBitness Bitness() override { return GetProcessBitness(process_); }
  int64_t HighestApplicationAddress() override {
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(si.lpMaximumApplicationAddress));
  }
  bool Query(int64_t address, TRegionInfo& info) override {
    MEMORY_BASIC_INFORMATION mbi{};
    // A zero return, as for an address past the usable range, ends the walk in BuildRegionTable.
    if (VirtualQueryEx(process_, reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &mbi, sizeof(mbi)) !=
        sizeof(mbi))
      return false;
    info.Base = static_cast<int64_t>(reinterpret_cast<uintptr_t>(mbi.BaseAddress));
    info.Size = static_cast<int64_t>(mbi.RegionSize);
    // Protect is undefined for free and reserved regions, so the table uses it only when this is
    // true.
    info.Committed = mbi.State == MEM_COMMIT;
    info.Protection = mbi.Protect;
    return true;
  }
  uint32_t ReadMemory(int64_t address, void* buffer, size_t count, size_t& done) override {
    SIZE_T n = 0;
    BOOL ok = ReadProcessMemory(process_, reinterpret_cast<void*>(static_cast<uintptr_t>(address)), buffer, count, &n);
    // Set on failure as well: ReadChunk uses it to find the page that failed.
    done = n;
    return ok ? 0 : GetLastError();
  }
  uint32_t WriteMemory(int64_t address, const void* buffer, size_t count, size_t& done) override {
    SIZE_T n = 0;
    BOOL ok =
        WriteProcessMemory(process_, reinterpret_cast<void*>(static_cast<uintptr_t>(address)), buffer, count, &n);
    done = n;
    return ok ? 0 : GetLastError();
  }
  void WatchExit(std::function<void()> onExit) override {
    wait_ = WaitForObjectAsync(process_, INFINITE,
                               [onExit = std::move(onExit)](HANDLE, TWaitForObjectResult result, const String&) {
                                 // A process handle is signaled when the process ends; any other
                                 // outcome of the wait is passed over.
                                 if (result == worSignaled) onExit();
                               });
  }

 private:
  HANDLE process_ = nullptr;
  IAsyncCall wait_;
};

}  // namespace

// For id 0 nothing is opened: the null access reaches the other constructor, which throws its own
// error before using it.
TForeignMemoryStream::TForeignMemoryStream(uint32_t processId, uint8_t access)
    : TForeignMemoryStream(processId, processId == 0 ? nullptr : std::make_unique<TProcessMemoryAccess>(processId, access)) {}
