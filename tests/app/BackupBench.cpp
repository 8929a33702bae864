// The backup copy before an in-place save, beside `cp --sparse=never` of the
// same page-cached file in the same run, sample by sample (cp is started as
// a Unix process under Wine): a 1 GiB file of random bytes, and an 8 GiB
// sparse file with 16 MiB of data, copied once as the file system here
// reports it (Wine cannot tell allocated ranges: a plain copy) and once with
// the ranges a file system that tells would give. Beside them too: plain
// `cp`, and a native read and write loop (dd) in pieces of the copy's size,
// the most a copy through a buffer can reach where cp copies in the kernel.
// A case whose files would not fit on the disk is skipped, saying so.
#include <windows.h>

#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/DocumentFiles.h"
#include "bench/KovBench.h"
#include "data/XmFileCopy.h"
#include "rtl/SysUtils.h"

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;
constexpr int64_t kDenseSize = 1024 * kMiB;
constexpr int64_t kSparseSize = 8192 * kMiB;
// Data ranges of the sparse file: 1 MiB every 512 MiB.
constexpr int64_t kSparseStride = 512 * kMiB;

String Folder() {
  static String folder = [] {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    String f = Format(L"%sKovBackupBench%d\\", {String(temp), int(GetCurrentProcessId())});
    CreateDirectoryW(f.c_str(), nullptr);
    return f;
  }();
  // Gigabytes are not left behind.
  static struct TCleanUp {
    String Path;
    ~TCleanUp() {
      for (const wchar_t* name : {L"dense.bin", L"sparse.bin", L"kov.bak", L"cp.bak", L"cp.done"})
        DeleteFileW((Path + name).c_str());
      RemoveDirectoryW(Path.c_str());
    }
  } cleanUp{folder};
  return folder;
}

std::string UnixName(const String& name) {
  using TUnixName = char*(CDECL*)(LPCWSTR);
  static auto get = reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!get) return {};
  char* unix = get(name.c_str());
  std::string result = unix ? unix : "";
  if (unix) HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

bool WriteAt(HANDLE h, int64_t offset, const std::vector<uint8_t>& bytes) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, &o) && put == bytes.size();
}

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint64_t v = random();
    memcpy(&bytes[i], &v, 8);
  }
  return bytes;
}

String SourceName(bool sparse) { return Folder() + (sparse ? L"sparse.bin" : L"dense.bin"); }
bool Exists(const String& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The source files, made once.
String Source(bool sparse) {
  const String name = SourceName(sparse);
  if (Exists(name)) return name;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  bool ok = true;
  if (sparse) {
    DWORD unused = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    for (int64_t at = 0; ok && at < kSparseSize; at += kSparseStride)
      ok = WriteAt(h, at + kSparseStride / 2, RandomBytes(kMiB, unsigned(at >> 20)));
    LARGE_INTEGER end;
    end.QuadPart = kSparseSize;
    ok = ok && SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  } else {
    for (int64_t at = 0; ok && at < kDenseSize; at += 64 * kMiB) ok = WriteAt(h, at, RandomBytes(64 * kMiB, unsigned(at >> 20)));
  }
  CloseHandle(h);
  if (!ok) DeleteFileW(name.c_str());
  return ok ? name : String();
}

std::vector<TFileRange> SparseRanges() {
  std::vector<TFileRange> ranges;
  for (int64_t at = 0; at < kSparseSize; at += kSparseStride) ranges.push_back({at + kSparseStride / 2, kMiB});
  return ranges;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Now() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return double(c.QuadPart) / double(f.QuadPart);
}

// A Unix command copying one file to another: its words before the source's
// name, between the names and after the target's.
struct TReference {
  const char* Name;
  std::string BeforeSource, BeforeTarget, After;
};

const std::vector<TReference>& References() {
  static const std::vector<TReference> references{
      {"cp --sparse=never", "cp --sparse=never ", " ", ""},
      {"cp", "cp ", " ", ""},
      {"dd", "dd if=", " of=", " bs=" + std::to_string(kFileCopyPieceSize >> 10) + "K status=none"}};
  return references;
}

// `reference` copying `source` to `target`, started under Wine as a Unix
// process; its time in seconds, or a negative one when it could not start.
double TimeReference(const TReference& reference, const String& source, const String& target) {
  const String marker = Folder() + L"cp.done";
  const std::string from = UnixName(source), to = UnixName(target), done = UnixName(marker);
  if (from.empty()) return -1;
  const std::string script = reference.BeforeSource + "'" + from + "'" + reference.BeforeTarget + "'" + to + "'" +
                             reference.After + "; echo $? > '" + done + "'";
  DeleteFileW(marker.c_str());
  const double start = Now();
  String cmd = L"/bin/sh -c \"" + String(script.begin(), script.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"/bin/sh", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine gives no handle to wait on for a Unix process: its marker tells.
  while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(1);
  const double seconds = Now() - start;
  DeleteFileW(marker.c_str());
  return seconds;
}

// Each sample: the references' copies (timed here, before the harness's
// clock runs), then the backup copy of the same file, so all meet the same
// state of the page cache and the disk's write-back. `references` of
// References(), the first being the target's measure.
void SideBySide(kovbench::TRun& run, const String& source, const char* what, bool knownRanges, size_t references) {
  const String target = Folder() + L"kov.bak", copy = Folder() + L"cp.bak";
  if (source.empty()) return run.Fail("no source file");
  if (UnixName(source).empty()) return run.Fail("no Unix file names (not under Wine)");
  HANDLE h = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  TAllocatedRangesQuery previous;
  if (knownRanges) previous = SetAllocatedRangesQuery([](HANDLE, int64_t) { return std::optional(SparseRanges()); });
  std::vector<std::vector<double>> theirs(references);
  std::vector<double> kov;
  bool ok = true;
  run.Measure(
      [&] {
        const double start = Now();
        CopyOpenFile(h, target);
        kov.push_back(Now() - start);
      },
      [&] {
        DeleteFileW(target.c_str());
        for (size_t r = 0; r < references; ++r) {
          const double seconds = TimeReference(References()[r], source, copy);
          ok = ok && seconds >= 0;
          theirs[r].push_back(seconds);
          DeleteFileW(copy.c_str());
        }
      });
  if (knownRanges) SetAllocatedRangesQuery(previous);
  DeleteFileW(target.c_str());
  CloseHandle(h);
  if (!ok) return run.Fail("cp could not be started");
  const double mine = Median(kov);
  char head[300];
  std::snprintf(head, sizeof head, "%s; over all %zu samples: median %.3f s, beside", what, kov.size(), mine);
  run.Note(head);
  for (size_t r = 0; r < references; ++r) {
    // Each sample's pair met the same machine: the median of their ratios
    // is the steadier figure where other work shares the disk.
    std::vector<double> ratios;
    for (size_t i = 0; i < kov.size() && i < theirs[r].size(); ++i)
      if (kov[i] > 0) ratios.push_back(theirs[r][i] / kov[i]);
    char note[300];
    const double median = Median(theirs[r]);
    std::snprintf(note, sizeof note, "  %s's %.3f s: %.2fx its speed (median of the samples' ratios %.2fx)",
                  References()[r].Name, median, mine > 0 ? median / mine : 0.0, Median(ratios));
    run.Note(note);
  }
}

// Whether the folder has room for a case before anything is written: the
// source not made yet and one copy of it written whole (cp --sparse=never
// does, and so does the backup where the file system cannot tell the data
// ranges), with some room left over for the rest of the machine. Without it
// the case is skipped with a note instead of filling the disk midway.
bool RoomFor(kovbench::TRun& run, bool sparse) {
  constexpr int64_t kLeftOver = 1024 * kMiB;
  const int64_t size = sparse ? kSparseSize : kDenseSize;
  const int64_t source = Exists(SourceName(sparse)) ? 0 : sparse ? int64_t(SparseRanges().size()) * kMiB : size;
  const int64_t need = source + size + kLeftOver;
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(Folder().c_str(), &available, nullptr, nullptr)) {
    run.Fail("the free space of " + StringToUtf8(Folder()) + " cannot be read");
    return false;
  }
  const auto have = static_cast<int64_t>(available.QuadPart);
  if (have >= need) return true;
  char note[400];
  std::snprintf(note, sizeof note,
                "skipped: needs %.2f GiB free in %s (%.2f GiB for the source not made yet, %.2f GiB for a copy, "
                "%.2f GiB left over), has %.2f GiB",
                double(need) / double(1024 * kMiB), StringToUtf8(Folder()).c_str(), double(source) / double(1024 * kMiB),
                double(size) / double(1024 * kMiB), double(kLeftOver) / double(1024 * kMiB),
                double(have) / double(1024 * kMiB));
  run.Note(note);
  return false;
}

void Dense1GiB(kovbench::TRun& run) {
  if (!RoomFor(run, false)) return;
  SideBySide(run, Source(false), "backup copy of a 1 GiB random file", false, 3);
}
void Sparse8GiB(kovbench::TRun& run) {
  if (!RoomFor(run, true)) return;
  SideBySide(run, Source(true), "backup copy of an 8 GiB sparse file (16 MiB of data), ranges as this file system "
                                "tells them", false, 2);
}
void Sparse8GiBRangesKnown(kovbench::TRun& run) {
  if (!RoomFor(run, true)) return;
  SideBySide(run, Source(true), "backup copy of the 8 GiB sparse file, its 16 data ranges known", true, 2);
}

KOV_BENCHMARK(Dense1GiB);
KOV_BENCHMARK(Sparse8GiB);
KOV_BENCHMARK(Sparse8GiBRangesKnown);

}  // namespace
