// The structure view's first screen: the description chosen, the root's
// fields and the first 50 rows of its arrays with their own fields, as the
// tree shows them. Over a 1 GiB ZIP of 100,000 stored entries (made on the
// fly by a byte source, so no such file is needed) and over Kov.exe
// (KOV_STRUCTURE_BENCH_PE, default the win64 build's). The counters give the
// bytes read and the fields made: they follow what is shown, not the file.
// The full parse of Kov.exe's headers and sections is timed beside it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rtl/FileBytes.h"
#include "structure/KsyBenchScenes.h"
#include "structure/KsyWalk.h"

namespace {

using rtltest::ReadAll;

const std::string kFormats = KOV_SOURCE_DIR "/res/Formats";

std::string PePath() {
  const char* p = std::getenv("KOV_STRUCTURE_BENCH_PE");
  return p ? p : KOV_SOURCE_DIR "/build/win64/bin/Kov.exe";
}

template <class MakeSource>
void RunFirstScreen(benchmark::State& state, const char* description, MakeSource make) {
  int64_t fields = 0, bytes = 0;
  for (auto _ : state) {
    // The description is loaded when chosen: part of the first screen.
    TKsyLoader fresh([](const std::string& path) { return ReadAll(kFormats + "/" + path + ".ksy"); });
    const TKsyDescription* d = fresh.Load(description);
    auto source = make();
    TKsyInterpreter interp(*d, source);
    fields = KsyFirstScreen(interp);
    bytes = source->BytesRead;
  }
  state.counters["fields"] = static_cast<double>(fields);
  state.counters["bytes_read"] = static_cast<double>(bytes);
}

void BM_FirstScreenZip1GiB(benchmark::State& state) {
  RunFirstScreen(state, "archive/zip", [] { return std::make_shared<TZipSource>(); });
}
BENCHMARK(BM_FirstScreenZip1GiB)->Unit(benchmark::kMillisecond);

void BM_FirstScreenKovExe(benchmark::State& state) {
  const std::string pe = ReadAll(PePath());
  if (pe.empty()) return state.SkipWithError("no Kov.exe: build win64 or set KOV_STRUCTURE_BENCH_PE");
  const auto shared = std::make_shared<const std::string>(pe);
  RunFirstScreen(state, "executable/microsoft_pe", [&] { return std::make_shared<TBytesSource>(shared); });
}
BENCHMARK(BM_FirstScreenKovExe)->Unit(benchmark::kMillisecond);

// Every field of the headers and the section table; the symbol table (an
// instance) is not read: the comparison is with the reference runtime on the
// same fields.
int64_t WalkSkippingSymbols(TKsyStruct& root) {
  int64_t fields = 0;
  TKsyWalkOptions options;
  options.SkipInstance = [](const TKsyAttr& a) { return a.Id == "symbol_table"; };
  KsyWalkStruct(root, [&](const TKsyWalkItem& item) {
    ++fields;
    if (item.Field->Value.Kind == TKsyValue::Bytes) benchmark::DoNotOptimize(item.Field->Value.BytesLength());
  }, options);
  return fields;
}

void BM_FullParseKovExeHeaders(benchmark::State& state) {
  const std::string pe = ReadAll(PePath());
  if (pe.empty()) return state.SkipWithError("no Kov.exe: build win64 or set KOV_STRUCTURE_BENCH_PE");
  const auto shared = std::make_shared<const std::string>(pe);
  TKsyLoader loader([](const std::string& path) { return ReadAll(kFormats + "/" + path + ".ksy"); });
  const TKsyDescription* d = loader.Load("executable/microsoft_pe");
  int64_t fields = 0;
  for (auto _ : state) {
    TKsyInterpreter interp(*d, std::make_shared<TBytesSource>(shared));
    fields = WalkSkippingSymbols(*interp.Root());
  }
  state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_FullParseKovExeHeaders)->Unit(benchmark::kMillisecond);

// The same full parse by the reference compiler's code under Node, in this
// run: reference.js times its own runs (the compile and Node's start are not
// part of it) and prints their median, given here as one manual time.
// KOV_STRUCTURE_BENCH_NODE_MODULES names the packages (default the build's
// build/npm/node_modules, made by kov_ensure_node_packages); ksy_dump comes
// from beside this program.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

void BM_FullParseKovExeHeadersNode(benchmark::State& state) {
  const std::string pe = PePath();
  if (ReadAll(pe).empty()) return state.SkipWithError("no Kov.exe: build win64 or set KOV_STRUCTURE_BENCH_PE");
  const char* m = std::getenv("KOV_STRUCTURE_BENCH_NODE_MODULES");
  const std::string modules = m ? m : KOV_SOURCE_DIR "/build/npm/node_modules";
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dump = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  dump = dump.substr(0, dump.find_last_of('/') + 1) + "ksy_dump";
  const std::string cache = "/tmp/kov-structure-bench-cache";
  const std::string command = "KOV_REFERENCE_BENCH=50 node " + Quoted(KOV_SOURCE_DIR "/tests/structure/reference/reference.js") +
                              " " + Quoted(modules) + " " + Quoted(kFormats) + " executable/microsoft_pe " + Quoted(pe) +
                              " " + Quoted(cache) + " " + Quoted(dump);
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  const size_t at = out.find("\"median_ms\":"), f = out.find("\"fields\":");
  if (at == std::string::npos || f == std::string::npos)
    return state.SkipWithError(("the reference under Node gave no figure: " + out).c_str());
  const double ms = std::strtod(out.c_str() + at + 12, nullptr);
  for (auto _ : state) state.SetIterationTime(ms / 1000.0);
  state.counters["fields"] = std::strtod(out.c_str() + f + 9, nullptr);
}
BENCHMARK(BM_FullParseKovExeHeadersNode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
