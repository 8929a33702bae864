// Find, replace and the "Search" sheet under Wine, through real document
// windows:
// - an 8-byte pattern found at the end of a page-cached file (1 GiB, named
//   by KOV_SEARCH_BENCH_FILE; its last 8 bytes are "KOVNEEDL" and nothing
//   before matches), as bytes and as text ignoring case, and through the
//   find dialog with its default options and the progress window;
// - "Search all" collecting 1,000,000 hits, the sheet's refill, the memory
//   per hit, and painting a page of rows at the end of the list;
// - "Replace all" of 100,000 hits (2 bytes by 3) as the replace dialog runs
//   it, without its questions, the undo of it, and the replace again after
//   that undo.
//   scripts/bench app_search_win_bench [--filter=TEXT] [--samples=N]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/Replace.h"
#include "app/Search.h"
#include "app/SearchCommands.h"
#include "app/SearchResultsSheet.h"
#include "app/SearchSession.h"
#include "foundation/XmFormProgress.h"
#include "bench/KovBench.h"
#include "hexedit/DocumentTestHost.h"
#include "tree/LazyTrees.Utils.h"
#include "tree/LazyTreesStringPaint.h"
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
void Prepare(TFormHexView* view, const std::vector<uint8_t>& pattern, bool caseSensitive) {
  TStreamSearcher* s = view->Document->Searcher.get();
  s->SetCaseSensitive(caseSensitive);
  TCharMap map;
  if (caseSensitive)
    GetIdentityCharMap(map);
  else
    map = view->HexEdit->Encoding().CharMap();
  s->SetCharMap(map);
  s->SetBackward(false);
  s->SetPattern(pattern);
  s->ProgressCaption = L"Searching...";
  s->SetStream(view->HexEdit->DataStream());
}

// The file KOV_SEARCH_BENCH_FILE names, opened read-only in a document of
// the shown main window; null (the run failed) without it.
TFormHexView* OpenBenchFile(kovbench::TRun& run, TTestMainWindow& main) {
  wchar_t file[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"KOV_SEARCH_BENCH_FILE", file, MAX_PATH)) {
    run.Fail("KOV_SEARCH_BENCH_FILE names no file");
    return nullptr;
  }
  main.Show();
  TFormHexView* view = main.OpenFile(file, true);
  Settle();
  return view;
}

void FindAtTheEnd(kovbench::TRun& run, bool caseSensitive) {
  TTestMainWindow main;
  TFormHexView* view = OpenBenchFile(run, main);
  if (!view) return;
  const char* text = caseSensitive ? "KOVNEEDL" : "kovneedl";
  Prepare(view, std::vector<uint8_t>(text, text + 8), caseSensitive);
  const int64_t size = view->HexEdit->DataSize();
  int64_t found = -1;
  run.Measure([&] {
    TStreamLock lock(view->HexEdit->DataStream(), false, loInternal);
    TStreamSearchResult result;
    view->Document->Searcher->FindFirst(result, 0);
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

// Times every call of the progress interface on its way to the handler
// in force (the progress window): where a run's time goes beside the search.
class TTimedProgress : public TProgressHandler {
 public:
  explicit TTimedProgress(TProgressHandler* inner) : inner_(inner) {}
  void InitProgressUI(const String& caption, const String& text, int64_t min, int64_t max,
                      bool allowCancel) override {
    Timed(InitMs, [&] { inner_->InitProgressUI(caption, text, min, max, allowCancel); });
  }
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t min, int64_t max,
                       bool allowCancel) override {
    int result = 0;
    Update([&] { result = inner_->UpdateProgressUI(caption, text, position, min, max, allowCancel); });
    return result;
  }
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, bool allowCancel) override {
    int result = 0;
    Update([&] { result = inner_->UpdateProgressUI(caption, text, position, allowCancel); });
    return result;
  }
  void CloseProgressUI() override { Timed(CloseMs, [&] { inner_->CloseProgressUI(); }); }

  double InitMs = 0, UpdateMs = 0, CloseMs = 0, SlowUpdateMs = 0;
  int Updates = 0, SlowUpdates = 0;

 private:
  template <class F>
  static double Timed(double& sum, const F& f) {
    LARGE_INTEGER fr, a, b;
    QueryPerformanceFrequency(&fr);
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    const double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(fr.QuadPart);
    sum += ms;
    return ms;
  }
  // Updates that took a millisecond or more reached the window.
  template <class F>
  void Update(const F& f) {
    const double ms = Timed(UpdateMs, f);
    ++Updates;
    if (ms >= 1) ++SlowUpdates, SlowUpdateMs += ms;
  }
  TProgressHandler* inner_;
};

// The find dialog run as Kov.exe runs it: the progress window in place,
// the dialog's options as a new user finds them (text in the editor's
// character set, case ignored), the pattern typed and OK clicked; timed
// from the dialog shown to the hit selected. Beside it the same without the
// progress window: what the window costs.
void FindThroughTheDialog(kovbench::TRun& run, bool progressWindow) {
  TTestMainWindow main;
  TFormHexView* view = OpenBenchFile(run, main);
  if (!view) return;
  if (progressWindow) InstallProgressWindow();
  TTimedProgress timed(GetProgressHandler());
  if (progressWindow) SetProgressHandler(&timed);
  TFormSearch* find = GetFormSearch();
  TPatternHistory history;
  find->SearchHistory = &history;
  TSearchSession session;
  TXmHexEdit* edit = view->HexEdit;
  const size_t bytesBefore = PrivateBytes();
  size_t bytesAfter = 0;
  run.Measure(
      [&] {
        find->OnShow = [find](TObject*) {
          find->ComboBoxPattern->SetText(L"KOVNEEDL");
          find->ComboBoxPatternChange();
          PostMessageW(find->ButtonOK->Handle(), BM_CLICK, 0, 0);
        };
        // The run follows once the dialog has closed.
        ExecuteSearchFind(session, main);
        bytesAfter = PrivateBytes();
      },
      [&] {
        edit->SetSelStart(0);
        edit->SetSelLength(0);
        Settle();
      });
  find->OnShow = nullptr;
  char note[300];
  snprintf(note, sizeof note,
           "8 characters in the editor's character set, case ignored, through the find dialog %s the progress "
           "window; found at %lld (size - 8 = %lld); committed bytes %.1f MiB before, %.1f MiB after the last run",
           progressWindow ? "with" : "without", static_cast<long long>(edit->SelStart()), static_cast<long long>(edit->DataSize() - 8),
           bytesBefore / 1048576.0, bytesAfter / 1048576.0);
  run.Note(note);
  if (progressWindow) {
    snprintf(note, sizeof note,
             "in the progress interface over all runs: opening %.0f ms, %d updates %.0f ms (%d of them reached the "
             "window: %.0f ms), closing %.0f ms",
             timed.InitMs, timed.Updates, timed.UpdateMs, timed.SlowUpdates, timed.SlowUpdateMs, timed.CloseMs);
    run.Note(note);
  }
  SetProgressHandler(nullptr);
  delete find;
}
void FindThroughTheDialogAtTheEndOf1GiB(kovbench::TRun& run) { FindThroughTheDialog(run, true); }
KOV_BENCHMARK(FindThroughTheDialogAtTheEndOf1GiB);
void FindThroughTheDialogWithoutTheProgressWindow(kovbench::TRun& run) { FindThroughTheDialog(run, false); }
KOV_BENCHMARK(FindThroughTheDialogWithoutTheProgressWindow);

double Now() {
  LARGE_INTEGER fr, t;
  QueryPerformanceFrequency(&fr);
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(fr.QuadPart);
}

// Calls and milliseconds spent in each text handler of the list during one
// call of `paint`; the handlers are put back afterwards.
String HandlerBreakdown(TLazyStringTree* list, const std::function<void()>& paint) {
  TLazyStringTreeCore& tree = list->Tree();
  struct TTally {
    int Calls = 0;
    double Ms = 0;
  } getText, draw, measure, shorten;
  auto timed = [](TTally& t, const auto& body) {
    const double start = Now();
    body();
    t.Ms += Now() - start;
    ++t.Calls;
  };
  const auto oldGetText = tree.OnGetText;
  const auto oldDraw = tree.OnDrawText;
  const auto oldMeasure = tree.OnMeasureTextWidth;
  const auto oldShorten = tree.OnShortenString;
  if (oldGetText)
    tree.OnGetText = [&](TLazyTreeCore* s, PLazyNode n, TColumnIndex c, TVSTTextType t, String& text) {
      timed(getText, [&] { oldGetText(s, n, c, t, text); });
    };
  if (oldDraw)
    tree.OnDrawText = [&](TLazyTreeCore* s, TCanvas* cv, PLazyNode n, TColumnIndex c, const String& text,
                          const TTreeRect& r, bool& d) { timed(draw, [&] { oldDraw(s, cv, n, c, text, r, d); }); };
  if (oldMeasure)
    tree.OnMeasureTextWidth = [&](TLazyTreeCore* s, TCanvas* cv, PLazyNode n, TColumnIndex c, const String& text,
                                  int& e) { timed(measure, [&] { oldMeasure(s, cv, n, c, text, e); }); };
  tree.OnShortenString = [&](TLazyTreeCore* s, TCanvas* cv, PLazyNode n, TColumnIndex c, const String& text,
                             int space, String& result, bool& done) {
    timed(shorten, [&] {
      if (oldShorten) oldShorten(s, cv, n, c, text, space, result, done);
      if (!done) {
        // The tree's own shortening, timed here by doing it in the handler.
        result = ShortenTextToWidth([cv](std::wstring_view t) { return CanvasTextExtent(cv, t).cx; }, text, space,
                                    tree.EllipsisWidth());
        done = true;
      }
    });
  };
  const double start = Now();
  paint();
  const double total = Now() - start;
  tree.OnGetText = oldGetText;
  tree.OnDrawText = oldDraw;
  tree.OnMeasureTextWidth = oldMeasure;
  tree.OnShortenString = oldShorten;
  wchar_t text[400];
  swprintf(text, 400,
           L"one page, %.1f ms: cell text %d calls %.1f ms; drawing %d calls %.1f ms; measuring %d calls %.1f ms; "
           L"shortening %d calls %.1f ms",
           total, getText.Calls, getText.Ms, draw.Calls, draw.Ms, measure.Calls, measure.Ms, shorten.Calls,
           shorten.Ms);
  return text;
}

// "Search all" over 2,000,000 bytes of "AB": 1,000,000 hits collected as
// the find dialog collects them, the sheet refilled, a page painted at the end.
void SearchAllOfAMillionHits(kovbench::TRun& run) {
  constexpr int kHits = 1000000;
  std::vector<uint8_t> bytes(2 * kHits);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 2 ? 'B' : 'A';
  TTempFolder folder;
  TTestMainWindow main;
  main.Show();
  TFormHexView* view = main.OpenFile(folder.Write(L"all.bin", bytes), true);
  Settle();
  TForm form(nullptr);
  form.SetBounds(0, 0, 1000, 480);
  auto* pages = new TPageControl(&form);
  pages->SetParent(&form);
  pages->SetAlign(alClient);
  auto* sheet = new TSearchResultsSheet(&form, pages);
  form.Show();
  Settle();
  Prepare(view, {'A', 'B'}, true);
  TSearchResults* results = view->Document->SearchResults.get();
  auto collect = [&] {
    TStreamLock lock(view->HexEdit->DataStream(), false, loInternal);
    TSearchResultsUpdate bracket(results);
    TSearchRunCallbacks callbacks(view->Document->Searcher.get(), [results](TStreamSearchResult& hit, int64_t& delta) {
      delta = 0;
      return results->Add(hit.Position, hit.Length);
    });
    TStreamSearchResult result;
    view->Document->Searcher->FindFirst(result, 0);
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
  const double refillMs = timeOf([&] { sheet->Refill(view->Document, view->HexEdit); });
  const size_t afterRefill = PrivateBytes();
  TLazyStringTree* list = sheet->ListViewSearchResults;
  const int w = list->ClientWidth(), h = list->ClientHeight();
  TBitmap page(w, h, pf32bit);
  auto paint = [&] { list->PaintTree(page.Canvas(), {0, 0, w, h}, {0, 0}, {poBackground, poColumnColor}); };
  paint();
  const double topMs = timeOf(paint);
  list->ScrollIntoView(list->Tree().GetLast(), false, false);
  Settle();
  // As the user sees it: the window's own paint of its rows.
  auto windowPaint = [&] {
    list->Invalidate();
    UpdateWindow(list->Handle());
  };
  run.Measure(windowPaint);
  // Where a page's time goes: the list's text, measuring and drawing
  // handlers, each wrapped with a clock and a call count for one paint.
  const String breakdown = HandlerBreakdown(list, windowPaint);
  // The same rows painted into a bitmap outside a window paint, where every
  // question reads the data afresh.
  std::vector<double> bitmapMs;
  for (int i = 0; i < 20; ++i) bitmapMs.push_back(timeOf(paint));
  std::sort(bitmapMs.begin(), bitmapMs.end());
  char note[400];
  snprintf(note, sizeof note,
           "the window painting a %d x %d page of rows at the end of %d hits (figures above; the first page "
           "into a bitmap: %.1f ms); "
           "search all collecting them: %.0f ms; refill of the sheet: %.1f ms; memory per hit: %.1f bytes in the "
           "results, %.1f in the list",
           w, h, results->Count(), topMs, searchMs, refillMs, static_cast<double>(afterSearch - before) / kHits,
           static_cast<double>(afterRefill - afterSearch) / kHits);
  run.Note(note);
  snprintf(note, sizeof note, "the page painted into a bitmap outside a window paint: median %.1f ms",
           bitmapMs[bitmapMs.size() / 2]);
  run.Note(note);
  run.Note(StringToUtf8(breakdown));
}
KOV_BENCHMARK(SearchAllOfAMillionHits);

}  // namespace

namespace {

// 100,000 hits of "AB" 10 bytes apart, each replaced by 3 bytes as one undo
// step, and that step undone. Every sample works on a document just opened
// on the file, as a user's first replace does: the edits of an earlier
// sample would leave their pieces and ranges behind (measured on their own
// by the third benchmark).
enum class TReplaceTimed { Replace, Undo, ReplaceAgain };

void ReplaceAllOf100000Hits(kovbench::TRun& run, TReplaceTimed timed) {
  constexpr int kHits = 100000;
  std::vector<uint8_t> bytes(10 * kHits, '.');
  for (size_t i = 0; i < bytes.size(); i += 10) {
    bytes[i + 4] = 'A';
    bytes[i + 5] = 'B';
  }
  TTempFolder folder;
  const String file = folder.Write(L"replace.bin", bytes);
  TTestMainWindow main;
  main.Show();
  const std::vector<uint8_t> replacement = {0x11, 0x22, 0x33};
  TFormHexView* view = nullptr;
  bool replacedUndone = true;
  int64_t replaced = 0;
  // A new document for each sample; the one before is left unmodified.
  auto open = [&] {
    if (view && !replacedUndone) view->HexEdit->Undo();
    if (view) view->EnableStreamResizeConfirmation(true);
    view = main.OpenFile(file, false);
    Settle();
    // The dialog asks about the size once before its run; here nobody is asked.
    view->EnableStreamResizeConfirmation(false);
    Prepare(view, {'A', 'B'}, true);
    replacedUndone = true;
  };
  auto replaceAll = [&] {
    TStreamLock lock(view->HexEdit->DataStream(), true, loInternal);
    TSearchRunCallbacks callbacks(view->Document->Searcher.get(), nullptr);
    replaced = ReplaceEveryHit(view->Document, view->HexEdit, 0, 2, replacement).Count;
    replacedUndone = false;
  };
  auto undo = [&] {
    view->HexEdit->Undo();
    replacedUndone = true;
  };
  switch (timed) {
    case TReplaceTimed::Replace:
      run.Measure(replaceAll, open);
      break;
    case TReplaceTimed::Undo:
      run.Measure(undo, [&] {
        open();
        replaceAll();
      });
      break;
    case TReplaceTimed::ReplaceAgain:
      open();
      run.Measure(replaceAll, [&] {
        if (!replacedUndone) undo();
      });
      break;
  }
  char note[300];
  snprintf(note, sizeof note, "%lld of %d hits replaced per run; data %lld bytes after the last %s",
           static_cast<long long>(replaced), kHits, static_cast<long long>(view->HexEdit->DataSize()),
           timed == TReplaceTimed::Undo ? "undo (1,000,000 expected)" : "replace (1,100,000 expected)");
  run.Note(note);
  if (timed == TReplaceTimed::ReplaceAgain)
    run.Note("on one document, each run after the undo of the one before (the first run on fresh data)");
  if (!replacedUndone) view->HexEdit->Undo();
  view->EnableStreamResizeConfirmation(true);
}

void ReplaceAll100000Hits2By3(kovbench::TRun& run) { ReplaceAllOf100000Hits(run, TReplaceTimed::Replace); }
KOV_BENCHMARK(ReplaceAll100000Hits2By3);
void UndoOfReplaceAll100000Hits(kovbench::TRun& run) { ReplaceAllOf100000Hits(run, TReplaceTimed::Undo); }
KOV_BENCHMARK(UndoOfReplaceAll100000Hits);
void ReplaceAll100000HitsAgainAfterItsUndo(kovbench::TRun& run) {
  ReplaceAllOf100000Hits(run, TReplaceTimed::ReplaceAgain);
}
KOV_BENCHMARK(ReplaceAll100000HitsAgainAfterItsUndo);

}  // namespace
