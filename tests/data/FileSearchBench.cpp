// The searcher over a page-cached 1 GiB file through the document's layers
// (edit stream over the lockable file stream, read in 128 KiB blocks),
// needles of 4 to 256 random bytes that occur nowhere in it (not even
// folded), forward and backward, exact and ignoring case through the
// Macintosh map; and the same blocks read alone, without a search (what the
// reading costs). Figures: wall-clock medians, and in the notes the medians
// of the thread's processor time. Its reference, glibc's memmem over the same file mapped,
// is native: data_bench's BM_MemmemOverFile with the same needles
// (scripts/bench runs it first and prints both side by side). The file is
// KOV_SEARCH_BENCH_FILE, as for app_search_win_bench.
//   scripts/bench data_file_search_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "FileSearchNeedles.h"
#include "bench/KovBench.h"
#include "data/XmFileStreams.h"
#include "data/XmSearch.h"

namespace {

// Seconds of this thread's processor time (user and system) that `f`
// takes: the machine's load moves wall-clock times a lot, this much less.
template <class F>
double ThreadCpu(F&& f) {
  auto seconds = [] {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ticks = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
  };
  const double start = seconds();
  f();
  return seconds() - start;
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct TScene {
  String File;
  std::unique_ptr<TEditStream> Edit;
  TCharMap Mac;
  std::map<size_t, std::vector<uint8_t>> Needles;

  static TScene* Get(kovbench::TRun& run) {
    static std::unique_ptr<TScene> scene;
    if (scene) return scene.get();
    wchar_t file[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"KOV_SEARCH_BENCH_FILE", file, MAX_PATH)) {
      run.Fail("KOV_SEARCH_BENCH_FILE names no file (scripts/bench makes one)");
      return nullptr;
    }
    if (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) {
      run.Fail("KOV_SEARCH_BENCH_FILE names a file that cannot be found: " + StringToUtf8(file));
      return nullptr;
    }
    scene = std::make_unique<TScene>();
    scene->File = file;
    auto* base = new TLockableFileStream(file);
    base->LockAll(false, loReportInDialog);
    scene->Edit = std::make_unique<TEditStream>(base, eaRead);
    base->Unlock();
    TControlChars controls;
    GetBuiltInMacCharMap(scene->Mac, controls);
    return scene.get();
  }

  // The first of the needle candidates that the folded search does not find.
  const std::vector<uint8_t>& Needle(size_t n) {
    auto known = Needles.find(n);
    if (known != Needles.end()) return known->second;
    TStreamSearcher s;
    s.SetCharMap(Mac);
    s.SetCaseSensitive(false);
    s.SetStream(Edit.get());
    for (unsigned attempt = 0;; ++attempt) {
      std::vector<uint8_t> p = FileSearchNeedle(n, attempt);
      s.SetPattern(p);
      TStreamSearchResult r;
      s.FindFirst(r, 0);
      if (r.Status == ssNotFound) return Needles[n] = p;
    }
  }
};

void SearchFile(kovbench::TRun& run, size_t n, bool backward, bool folded) {
  TScene* scene = TScene::Get(run);
  if (!scene) return;
  const std::vector<uint8_t>& needle = scene->Needle(n);
  TStreamSearcher s;
  if (folded) {
    s.SetCharMap(scene->Mac);
    s.SetCaseSensitive(false);
  }
  s.SetBackward(backward);
  s.SetPattern(needle);
  s.SetStream(scene->Edit.get());
  const int64_t size = scene->Edit->GetSize();
  TStreamSearchResult r;
  std::vector<double> cpu;
  run.Measure([&] { cpu.push_back(ThreadCpu([&] { s.FindFirst(r, backward ? size : 0); })); });
  if (r.Status != ssNotFound) return run.Fail("the needle was found");
  char note[200];
  snprintf(note, sizeof note, "FILESEARCH n=%zu %s %s: cpu %.1f ms (median of the thread's time), %.2f GiB", n,
           backward ? "backward" : "forward", folded ? "folded" : "exact", MedianOf(cpu) * 1e3,
           size / 1073741824.0);
  run.Note(note);
}

// The blocks the searcher reads, read alone in the same way.
void ReadTheFileInBlocks(kovbench::TRun& run) {
  TScene* scene = TScene::Get(run);
  if (!scene) return;
  TEditStream* edit = scene->Edit.get();
  std::vector<uint8_t> block(TStreamSearcher::BlockSize);
  const int64_t size = edit->GetSize();
  std::vector<double> cpu;
  run.Measure([&] {
    cpu.push_back(ThreadCpu([&] {
      TStreamLock lock(edit, false, loInternal);
      for (int64_t at = 0; at < size; at += TStreamSearcher::BlockSize) {
        edit->SetPosition(at);
        edit->Read(block.data(), static_cast<int32_t>(block.size()));
      }
    }));
  });
  char note[200];
  snprintf(note, sizeof note, "FILEREAD cpu %.1f ms: 1 GiB in 128 KiB blocks through the document's layers, no search",
           MedianOf(cpu) * 1e3);
  run.Note(note);
}
KOV_BENCHMARK(ReadTheFileInBlocks);

template <size_t N, bool Backward, bool Folded>
void Bench(kovbench::TRun& run) {
  SearchFile(run, N, Backward, Folded);
}

template <size_t N>
int RegisterLength() {
  static const std::string names[] = {
      "FileSearch/" + std::to_string(N) + "/forward/exact", "FileSearch/" + std::to_string(N) + "/forward/folded",
      "FileSearch/" + std::to_string(N) + "/backward/exact", "FileSearch/" + std::to_string(N) + "/backward/folded"};
  kovbench::Register(names[0].c_str(), Bench<N, false, false>);
  kovbench::Register(names[1].c_str(), Bench<N, false, true>);
  kovbench::Register(names[2].c_str(), Bench<N, true, false>);
  kovbench::Register(names[3].c_str(), Bench<N, true, true>);
  return 0;
}

[[maybe_unused]] const int registered[] = {RegisterLength<4>(),  RegisterLength<8>(),  RegisterLength<16>(),
                                           RegisterLength<32>(), RegisterLength<64>(), RegisterLength<256>()};

}  // namespace
