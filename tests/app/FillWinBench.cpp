// The byte filling engine under Wine: a pattern and a random pass through a
// document's edit stream (over a file in memory), with the memory the edits
// take per byte filled.
#include <windows.h>
#include <psapi.h>

#include <memory>

#include "app/ByteFillingEngine.h"
#include "bench/KovBench.h"
#include "data/XmStreams.h"

namespace {

constexpr int64_t kSize = int64_t{64} << 20;

// The committed private bytes (Wine reports them here, not in PrivateUsage).
size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PagefileUsage;
}

std::unique_ptr<TEditStream> Document() {
  auto* base = new TMemoryStream();
  base->SetSize(kSize);
  return std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
}

void FillThrough(kovbench::TRun& run, const TPass& pass, const char* what) {
  // The memory first, while the heap holds no freed pieces of earlier fills.
  double perByte;
  {
    std::unique_ptr<TEditStream> doc = Document();
    const size_t before = PrivateBytes();
    FillStreamRange(doc.get(), 0, kSize - 1, {pass}, nullptr);
    perByte = static_cast<double>(PrivateBytes() - before) / static_cast<double>(kSize);
  }
  std::unique_ptr<TEditStream> doc;
  run.Measure([&] { FillStreamRange(doc.get(), 0, kSize - 1, {pass}, nullptr); }, [&] {
    doc.reset();
    doc = Document();
  });
  char note[160];
  snprintf(note, sizeof note, "%s over 64 MiB of a document's edit stream; memory: %.3f bytes per byte filled",
           what, perByte);
  run.Note(note);
}

void PatternThroughEditStream(kovbench::TRun& run) {
  TPass pass;
  MakePass(pass, L"12 34 56", false, 0, 0);
  FillThrough(run, pass, "3-byte pattern");
}
KOV_BENCHMARK(PatternThroughEditStream);

void RandomThroughEditStream(kovbench::TRun& run) {
  TPass pass;
  MakePass(pass, L"", true, 0, 255);
  FillThrough(run, pass, "random pass (BCryptGenRandom)");
}
KOV_BENCHMARK(RandomThroughEditStream);

}  // namespace
