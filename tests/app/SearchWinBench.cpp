// Find, replace and the "Search" sheet under Wine, through real document
// windows:
// - an 8-byte pattern found at the end of a page-cached file (1 GiB, named
//   by KOV_SEARCH_BENCH_FILE; its last 8 bytes are "KOVNEEDL" and nothing
//   before matches), as bytes and as text ignoring case;
// - "Search all" collecting 1,000,000 hits, the sheet's refill, the memory
//   per hit, and painting a page of rows at the end of the list.
//   scripts/bench app_search_win_bench [--filter=TEXT] [--samples=N]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <memory>

#include "app/Search.h"
#include "app/SearchResultsSheet.h"
#include "bench/KovBench.h"
#include "hexedit/DocumentTestHost.h"
#include "tree/LazyTreesWindow.h"

namespace {

using namespace doctest;

size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PagefileUsage;
}

// The document's searcher prepared as the find dialog prepares it.
void Prepare(TFormHexView* doc, const std::vector<uint8_t>& pattern, bool caseSensitive) {
  TStreamSearcher* s = doc->Searcher.get();
  s->SetCaseSensitive(caseSensitive);
  TCharMap map;
  if (caseSensitive)
    GetIdentityCharMap(map);
  else
    map = doc->HexEdit->Encoding().CharMap();
  s->SetCharMap(map);
  s->SetBackward(false);
  s->SetPattern(pattern);
  s->ProgressCaption = L"Searching...";
  s->SetStream(doc->HexEdit->DataStream());
}

void FindAtTheEnd(kovbench::TRun& run, bool caseSensitive) {
  wchar_t file[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"KOV_SEARCH_BENCH_FILE", file, MAX_PATH)) {
    run.Fail("KOV_SEARCH_BENCH_FILE names no file");
    return;
  }
  TTestMainWindow main;
  main.Show();
  TFormHexView* doc = TFormHexView::CreateFromFile(file, true);
  Settle();
  const char* text = caseSensitive ? "KOVNEEDL" : "kovneedl";
  Prepare(doc, std::vector<uint8_t>(text, text + 8), caseSensitive);
  const int64_t size = doc->HexEdit->DataSize();
  int64_t found = -1;
  run.Measure([&] {
    TStreamLock lock(doc->HexEdit->DataStream(), false, loInternal);
    TStreamSearchResult result;
    doc->Searcher->FindFirst(result, 0);
    found = result.Status == ssFound ? result.Position : -1;
  });
  char note[200];
  snprintf(note, sizeof note, "%s over %.2f GiB through the document's searcher and edit stream; found at %lld (size - 8 = %lld)",
           caseSensitive ? "8 bytes" : "8 characters ignoring case", size / 1073741824.0,
           static_cast<long long>(found), static_cast<long long>(size - 8));
  run.Note(note);
}

void FindBytesAtTheEndOf1GiB(kovbench::TRun& run) { FindAtTheEnd(run, true); }
KOV_BENCHMARK(FindBytesAtTheEndOf1GiB);
void FindTextIgnoringCaseAtTheEndOf1GiB(kovbench::TRun& run) { FindAtTheEnd(run, false); }
KOV_BENCHMARK(FindTextIgnoringCaseAtTheEndOf1GiB);

// "Search all" over 2,000,000 bytes of "AB": 1,000,000 hits collected as
// the find dialog collects them, the sheet refilled, a page painted at the end.
void SearchAllOfAMillionHits(kovbench::TRun& run) {
  constexpr int kHits = 1000000;
  std::vector<uint8_t> bytes(2 * kHits);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 2 ? 'B' : 'A';
  TTempFolder folder;
  TTestMainWindow main;
  main.Show();
  TFormHexView* doc = TFormHexView::CreateFromFile(folder.Write(L"all.bin", bytes), true);
  Settle();
  TForm form(nullptr);
  form.SetBounds(0, 0, 1000, 480);
  auto* pages = new TPageControl(&form);
  pages->SetParent(&form);
  pages->SetAlign(alClient);
  auto* sheet = new TSearchResultsSheet(&form, pages);
  form.Show();
  Settle();
  Prepare(doc, {'A', 'B'}, true);
  TSearchResults* results = doc->SearchResults.get();
  auto collect = [&] {
    TStreamLock lock(doc->HexEdit->DataStream(), false, loInternal);
    TSearchResultsUpdate bracket(results);
    TSearchRunCallbacks callbacks(doc->Searcher.get(), [results](TStreamSearchResult& hit, int64_t& delta) {
      delta = 0;
      return results->Add(hit.Position, hit.Length);
    });
    TStreamSearchResult result;
    doc->Searcher->FindFirst(result, 0);
  };
  auto timeOf = [](const std::function<void()>& f) {
    LARGE_INTEGER fr, a, b;
    QueryPerformanceFrequency(&fr);
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(fr.QuadPart);
  };
  // Memory and the one-off times first, on a fresh heap.
  const size_t before = PrivateBytes();
  const double searchMs = timeOf(collect);
  const size_t afterSearch = PrivateBytes();
  const double refillMs = timeOf([&] { sheet->Refill(doc); });
  const size_t afterRefill = PrivateBytes();
  TLazyStringTree* list = sheet->ListViewSearchResults;
  const int w = list->ClientWidth(), h = list->ClientHeight();
  TBitmap page(w, h, pf32bit);
  auto paint = [&] { list->PaintTree(page.Canvas(), {0, 0, w, h}, {0, 0}, {poBackground, poColumnColor}); };
  paint();
  const double topMs = timeOf(paint);
  list->ScrollIntoView(list->Tree().GetLast(), false, false);
  Settle();
  run.Measure(paint);
  char note[400];
  snprintf(note, sizeof note,
           "painting a %d x %d page of rows at the end of %d hits (figures above; the first page: %.1f ms); "
           "search all collecting them: %.0f ms; refill of the sheet: %.1f ms; memory per hit: %.1f bytes in the "
           "results, %.1f in the list",
           w, h, results->Count(), topMs, searchMs, refillMs, static_cast<double>(afterSearch - before) / kHits,
           static_cast<double>(afterRefill - afterSearch) / kHits);
  run.Note(note);
}
KOV_BENCHMARK(SearchAllOfAMillionHits);

}  // namespace
