/*
 * Runs a helper process whose memory a test can inspect from outside, and talks to it in lines of
 * text over two pipes. The constructor does the whole start and returns once the target says
 * "ready" or its output ends, so a test checks Started() before it uses addresses or Peek. Peek
 * sends one command and waits for one reply line. Exit may be called by the test, and the
 * destructor calls it again before closing the handles.
 */
#pragma once
// Starts data_memory_target (beside the running test program) with pipes on
// its stdin and stdout, reads the addresses it prints, and drives it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "gui/RetriedStart.h"

class TMemoryTarget {
 public:
  struct TRegion {
    uint64_t Address = 0;
    uint64_t Size = 0;
  };

  explicit TMemoryTarget(const std::wstring& args = L"") {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &in_, &sa, 0) || !CreatePipe(&out_, &childOut, &sa, 0)) return;
    // Our own ends must not be inherited: a target holding the write end of its own stdin would
    // never see that pipe close.
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring exe = self;
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"data_memory_target.exe";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    DWORD error = 0;
    process_ = guitest::StartRetried(L"\"" + exe + L"\" " + args, &error, nullptr, &si, CREATE_NO_WINDOW);
    // Once our copies of the child's ends are closed, the target holds the last writer, so
    // ReadLine fails instead of waiting forever when the target dies.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!process_) {
      why_ = "data_memory_target.exe did not start: error " + std::to_string(error) + ": " + guitest::ErrorText(error);
      return;
    }
    for (std::string line; ReadLine(line) && line != "ready";) {
      std::istringstream s(line);
      std::string name;
      s >> name;
      if (name == "pid") {
        s >> Pid;
      } else if (name == "error") {
        why_ = "the target failed: " + line;
      } else {
        TRegion r;
        // A line "rw 1f0000 3000" gives Address 0x1f0000 and Size 12288. For "many" the second
        // number is a count of pages, not bytes.
        s >> std::hex >> r.Address >> r.Size;
        Regions[name] = r;
      }
    }
    if (!Started() && why_.empty()) {
      DWORD code = STILL_ACTIVE;
      // The output may end slightly before the process does, so wait for a real exit code.
      WaitForSingleObject(process_, 10000);
      GetExitCodeProcess(process_, &code);
      std::ostringstream text;
      text << "the target stopped before it gave its addresses (exit code 0x" << std::hex << code << ")";
      why_ = text.str();
    }
  }
  ~TMemoryTarget() {
    if (process_) {
      Exit();
      CloseHandle(process_);
    }
    if (in_) CloseHandle(in_);
    if (out_) CloseHandle(out_);
  }
  TMemoryTarget(const TMemoryTarget&) = delete;
  TMemoryTarget& operator=(const TMemoryTarget&) = delete;

  bool Started() const { return process_ && Pid != 0 && Regions.count("guard"); }
  // Why the target did not start; empty when it did.
  const std::string& Why() const { return why_; }
  // Throws std::out_of_range for a region the target did not print.
  int64_t Address(const std::string& region) const { return static_cast<int64_t>(Regions.at(region).Address); }
  // The byte the target sees at a read-write address; -1 when it does not answer.
  int Peek(int64_t address) {
    char cmd[64];
    std::snprintf(cmd, sizeof cmd, "peek %llx\n", static_cast<unsigned long long>(address));
    DWORD n = 0;
    if (!WriteFile(in_, cmd, static_cast<DWORD>(std::strlen(cmd)), &n, nullptr)) return -1;
    std::string line;
    if (!ReadLine(line) || line.rfind("byte ", 0) != 0) return -1;
    // Skips "byte " and parses the hex digits: "byte 1f" gives 31.
    return static_cast<int>(std::strtoul(line.c_str() + 5, nullptr, 16));
  }
  // Tells the target to end and waits for it; its exit code.
  DWORD Exit() {
    // A second call sends nothing and just returns the exit code again.
    if (!exited_) {
      DWORD n = 0;
      WriteFile(in_, "exit\n", 5, &n, nullptr);
      WaitForSingleObject(process_, 10000);
      exited_ = true;
    }
    DWORD code = 1;
    GetExitCodeProcess(process_, &code);
    return code;
  }
  HANDLE Process() const { return process_; }

  // What the target writes at offset i of each of its regions.
  static uint8_t TargetByte(size_t i) { return static_cast<uint8_t>(i * 7 + 1); }

  DWORD Pid = 0;
  std::map<std::string, TRegion> Regions;

 private:
  // Reads one byte at a time so nothing past the line is taken from the pipe. The '\r' of a
  // Windows line end is dropped, and a last line without '\n' counts as no line.
  bool ReadLine(std::string& line) {
    line.clear();
    for (char c;;) {
      DWORD n = 0;
      if (!ReadFile(out_, &c, 1, &n, nullptr) || n == 0) return false;
      if (c == '\n') return true;
      if (c != '\r') line += c;
    }
  }
  HANDLE process_ = nullptr;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  bool exited_ = false;
  std::string why_;
};
