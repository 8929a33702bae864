// The structure panel's first screen as a user meets it: Kov.exe open on a
// 1 GiB ZIP of 100,000 stored entries and on a copy of Kov.exe itself, the
// panel shown, then the description chosen in the panel's list, timed from
// the choice to the tree painted again. Beside it, in the same run, the
// interpreter alone on the same scene in this process (the figure
// structure_bench gives natively), and the program's committed bytes before
// and after, against the file's size.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KovBenchProcess.h"
#include "app/CommandTable.h"
#include "bench/KovBench.h"
#include "rtl/FileBytes.h"
#include "structure/KsyBenchScenes.h"
#include "structure/KsyCatalog.h"

namespace {

using e2e::NowMs;

constexpr DWORD kTimeout = 60000;

String Folder() {
  static String folder;
  if (!folder.empty()) return folder;
  folder = e2e::BenchFolder(L"KovStructureBench");
  // The descriptions beside the copy, as beside the built program.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(self).parent_path() / L"Formats",
                        std::filesystem::path((folder + L"Formats").c_str()),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  return folder;
}

String FormatsRoot() { return Folder() + L"Formats"; }

// The ZIP scene's bytes as a file; written once, removed at the end. Under
// /tmp when Wine maps it: the file is a gigabyte.
String ZipFile() {
  static String file;
  if (!file.empty()) return file;
  const String tmp = L"Z:\\tmp\\";
  const String folder = GetFileAttributesW(tmp.c_str()) != INVALID_FILE_ATTRIBUTES ? tmp : Folder();
  const String name = folder + L"KovStructureBench" + std::to_wstring(GetCurrentProcessId()) + L".zip";
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  TZipSource zip;
  std::vector<uint8_t> block(4 << 20);
  bool ok = true;
  for (int64_t at = 0; ok && at < zip.Size(); at += static_cast<int64_t>(block.size())) {
    const auto n = static_cast<DWORD>(std::min<int64_t>(static_cast<int64_t>(block.size()), zip.Size() - at));
    zip.Read(at, block.data(), n);
    DWORD done = 0;
    ok = WriteFile(h, block.data(), n, &done, nullptr) && done == n;
  }
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(name.c_str());
    return {};
  }
  file = name;
  return file;
}

String PeFile() {
  const String file = Folder() + L"pe.exe";
  CopyFileW((Folder() + L"Kov.exe").c_str(), file.c_str(), FALSE);
  return file;
}

using rtltest::ReadAll;

// Medians (ms) of the in-process first screens, set beside Kov.exe's.
double g_inProcessZip = 0, g_inProcessPe = 0;

void InProcess(kovbench::TRun& run, const char* description, const std::function<std::shared_ptr<TCountedSource>()>& make,
               double& median, const char* what) {
  int64_t fields = 0, bytes = 0;
  std::vector<double> times;
  bool ok = true;
  run.Measure([&] {
    const double start = NowMs();
    try {
      // The description is loaded when chosen: part of the first screen.
      auto loader = KsyFolderLoader(FormatsRoot());
      const TKsyDescription* d = loader->Load(description);
      auto source = make();
      TKsyInterpreter interp(*d, source);
      fields = KsyFirstScreen(interp);
      bytes = source->BytesRead;
    } catch (const Exception&) {
      ok = false;
    }
    times.push_back(NowMs() - start);
  });
  if (!ok) return run.Fail("the description did not load");
  median = e2e::Median(times);
  char note[300];
  std::snprintf(note, sizeof note, "%s: the interpreter alone, %lld fields made, %lld bytes read", what,
                static_cast<long long>(fields), static_cast<long long>(bytes));
  run.Note(note);
}

void InProcessZip1GiB(kovbench::TRun& run) {
  InProcess(run, "archive/zip", [] { return std::make_shared<TZipSource>(); }, g_inProcessZip,
            "ZIP of 1,074,100,000 bytes, 100,000 entries");
}

void InProcessKovExe(kovbench::TRun& run) {
  const std::string pe = ReadAll(Folder() + L"Kov.exe");
  if (pe.empty()) return run.Fail("no copy of Kov.exe");
  const auto shared = std::make_shared<const std::string>(pe);
  InProcess(run, "executable/microsoft_pe", [&] { return std::make_shared<TBytesSource>(shared); }, g_inProcessPe,
            "Kov.exe");
}

// Kov.exe on `file` with the panel shown; the list's entry starting with
// `description` chosen, timed to the tree painted, after "(no description)"
// chosen untimed before each sample.
void InKov(kovbench::TRun& run, const String& file, const wchar_t* description, double inProcess, const char* what) {
  if (file.empty()) return run.Fail("the file could not be written");
  if (!e2e::PrepareBenchSettings(Folder())) return run.Fail("the copy's first run wrote no settings");
  e2e::TKovProcess kov(Folder());
  if (!kov.Start(L"\"" + file + L"\"") || !kov.WaitPainted(true)) return run.Fail("no painted document");
  const SIZE_T before = kov.PrivateBytes();
  PostMessageW(kov.main, WM_COMMAND, CommandId(TCommand::AnalyseDataStructure1), 0);
  HWND tree = nullptr, box = nullptr;
  for (const double start = NowMs(); !(tree && box) && NowMs() - start < kTimeout; Sleep(1)) {
    tree = e2e::ChildWindow(kov.main, L"KovControl", L"Fields");
    box = tree ? e2e::ChildWindow(GetParent(tree), L"ComboBox") : nullptr;
  }
  if (!tree || !box) {
    kov.End();
    return run.Fail("the structure panel was not shown");
  }
  const auto entry = static_cast<int>(SendMessageW(box, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(description)));
  if (entry <= 0) {
    kov.End();
    return run.Fail("the description is not in the panel's list");
  }
  // As the list's own selection tells its parent.
  auto choose = [&](int index) {
    SendMessageW(box, CB_SETCURSEL, index, 0);
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
  };
  auto painted = [&] {
    for (const double start = NowMs(); NowMs() - start < kTimeout;) {
      if (!GetUpdateRect(tree, nullptr, FALSE) && !GetUpdateRect(GetParent(tree), nullptr, FALSE)) return true;
      SwitchToThread();
    }
    return false;
  };
  std::vector<double> times;
  bool ok = true;
  run.Measure(
      [&] {
        const double start = NowMs();
        choose(entry);
        ok = painted() && ok;
        times.push_back(NowMs() - start);
      },
      [&] {
        choose(0);
        ok = painted() && ok;
      });
  const SIZE_T after = kov.PrivateBytes();
  const bool chosen = SendMessageW(box, CB_GETCURSEL, 0, 0) == entry;
  kov.End();
  if (!ok || !chosen) return run.Fail("the tree was not painted after the choice");
  const double mine = e2e::Median(times);
  char note[400];
  std::snprintf(note, sizeof note,
                "%s: median of every call (warm-up included) %.1f ms, the interpreter alone in this process "
                "%.1f ms; committed bytes %.1f MiB "
                "before the panel, %.1f MiB after (file %.1f MiB)",
                what, mine, inProcess, before / 1048576.0, after / 1048576.0,
                static_cast<double>(std::filesystem::file_size(std::filesystem::path(file.c_str()))) / 1048576.0);
  run.Note(note);
}

void KovZip1GiB(kovbench::TRun& run) {
  InKov(run, ZipFile(), L"archive/zip", g_inProcessZip, "Kov.exe, ZIP of 1 GiB with 100,000 entries");
  if (!ZipFile().empty()) DeleteFileW(ZipFile().c_str());
}

void KovKovExe(kovbench::TRun& run) {
  InKov(run, PeFile(), L"executable/microsoft_pe", g_inProcessPe, "Kov.exe, its own PE");
}

KOV_BENCHMARK(InProcessZip1GiB);
KOV_BENCHMARK(InProcessKovExe);
KOV_BENCHMARK(KovZip1GiB);
KOV_BENCHMARK(KovKovExe);

}  // namespace
