// Find and replace as a user runs them in Kov.exe, beside grep on the same
// file in the same run. Kov.exe is started on a 1 GiB file of random bytes
// (page-cached: written by this program, read again before every sample)
// holding "NEEDLE-KOV" 100 bytes before its end and the 8 bytes "KOVRARE8" at
// three places. Each case opens the dialog with its command (what Ctrl+F and
// Ctrl+R give), chooses the data type and options, types the pattern (and
// waits until the box holds every typed key), clicks
// the default button (what Enter does) and is timed from the click to the
// hit selected (the status bar shows its offset); Find again (F3's command)
// from the start of the document, Replace all of the rare value (to the
// message that reports it) and Search all (to the hit selected) are timed
// the same way. The reference is `LC_ALL=C grep -c -F` (`-i` where case
// is ignored) of the same needle in the same file, run by a Unix shell that
// Wine starts; the shell times grep itself and writes the figure to a file.
//   scripts/bench kov_find_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KovBenchProcess.h"
#include "app/CommandTable.h"
#include "bench/KovBench.h"
#include "rtl/SysUtils.h"

namespace {

constexpr DWORD kTimeout = 120000;
constexpr int64_t kSize = int64_t(1) << 30;
constexpr int64_t kNeedleAt = kSize - 100;
constexpr char kNeedle[] = "NEEDLE-KOV";
constexpr char kRare[] = "KOVRARE8";
constexpr int64_t kRareAt[] = {int64_t(1) << 20, kSize / 2 + 3, kSize - 4096 + 5};

String Folder() { return e2e::BenchFolder(L"KovFindBench"); }
String DataFile() { return Folder() + L"random.bin"; }

// The random file, written once per run of the program and removed at its end.
struct TDataFile {
  bool ok = false;
  TDataFile() {
    ok = e2e::WritePseudoRandomFile(DataFile(), kSize, [](char* bytes, int64_t at, int64_t length) {
      auto put = [&](int64_t offset, const char* text) {
        for (size_t i = 0; text[i]; ++i)
          if (offset + int64_t(i) >= at && offset + int64_t(i) < at + length) bytes[offset + int64_t(i) - at] = text[i];
      };
      put(kNeedleAt, kNeedle);
      for (int64_t r : kRareAt) put(r, kRare);
    });
  }
  ~TDataFile() { DeleteFileW(DataFile().c_str()); }
};

bool DataReady() {
  static TDataFile file;
  return file.ok;
}

using e2e::UnixName;
double Now() { return e2e::NowMs(); }
std::string ReadText(const String& file) { return e2e::ReadShortText(file); }

// One run of grep on the data file: its milliseconds as the shell measured
// them (its own clock around grep alone), or a negative number.
double GrepMs(const char* options, const char* needle, int64_t& count) {
  const String data = UnixName(DataFile()), out = UnixName(Folder() + L"grep.txt");
  if (data.empty() || out.empty()) return -1;
  DeleteFileW((Folder() + L"grep.txt").c_str());
  const String script = Format(
      L"a=$EPOCHREALTIME; n=$(LC_ALL=C grep -c -F %s %s '%s'); b=$EPOCHREALTIME; "
      L"echo $n $a $b > '%s.tmp' && mv '%s.tmp' '%s'",
      {Utf8ToString(options), Utf8ToString(needle), data, out, out, out});
  String cmd = L"/bin/bash -c \"" + script + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Wine starts a Unix program itself; its handles cannot be waited for.
  if (!CreateProcessW(L"Z:\\bin\\bash", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  std::string text;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kTimeout; Sleep(2)) {
    text = ReadText(Folder() + L"grep.txt");
    if (!text.empty()) break;
  }
  double a = 0, b = 0;
  long long n = -1;
  if (std::sscanf(text.c_str(), "%lld %lf %lf", &n, &a, &b) != 3) return -1;
  count = n;
  return (b - a) * 1000;
}

// Asked every millisecond: the wait is part of what is timed.
bool WaitFor(const std::function<bool()>& done, DWORD timeout = kTimeout) { return e2e::WaitUntil(done, timeout, 1); }

// The box's text (asked of its window, which lives in Kov.exe) is `text`.
bool BoxShows(HWND box, const char* text) {
  wchar_t shown[128] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(box, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(shown), SMTO_NORMAL, 5000, &ignored);
  return String(shown) == Utf8ToString(text);
}

enum class TAction { Find, FindAgain, ReplaceAll, SearchAll };

struct TCase {
  TAction action;
  int tab;  // 0 text, 1 hex
  bool caseSensitive;
  const char* pattern;
  const char* replacement;
  const char* grepOptions;
  const char* grepNeedle;
  const char* what;
};

// Kov.exe on the data file, driven through one case per sample.
class TFindSession {
 public:
  explicit TFindSession(const TCase& c) : kov_(Folder()), case_(c) {
    if (!DataReady()) failure_ = "the data file could not be written";
    else if (!e2e::PrepareBenchSettings(Folder())) failure_ = "the copy's first run wrote no settings";
    else if (!kov_.Start(L"\"" + DataFile() + L"\"") || !kov_.WaitPainted(true)) failure_ = "no painted document";
  }
  ~TFindSession() { kov_.End(); }
  const char* failure_ = nullptr;
  e2e::TKovProcess kov_;
  const TCase& case_;
  std::vector<double> kovMs, grepMs;
  int64_t grepCount = -1;

  bool StatusShows(const String& text) {
    for (const String& t : e2e::StatusTexts(kov_.main, kov_.pid))
      if (t.find(text) != String::npos) return true;
    return false;
  }
  HWND TopWindow(const std::function<bool(HWND, const String&)>& wanted) {
    return e2e::TopWindowOf(kov_.pid, wanted);
  }
  HWND Dialog(const wchar_t* caption) {
    return TopWindow([caption](HWND w, const String&) {
      wchar_t text[64] = {};
      GetWindowTextW(w, text, 64);
      return String(text) == caption;
    });
  }
  HWND MessageBoxShown() {
    return TopWindow([](HWND, const String& cls) { return cls == L"#32770"; });
  }
  // A command as its shortcut or menu item gives it to the main window.
  void Command(TCommand c) { PostMessageW(kov_.main, WM_COMMAND, CommandId(c), 0); }
  void Front() {
    SetForegroundWindow(kov_.main);
    WaitFor([&] { return GetForegroundWindow() == kov_.main; }, 3000);
  }
  // The caret to the first row, no selection: the status no longer shows the hit.
  // The view scrolled to the top and the first row clicked: the status
  // shows a caret offset within the first page.
  bool CaretToStart() {
    Front();
    PostMessageW(kov_.edit, WM_VSCROLL, SB_TOP, 0);
    PostMessageW(kov_.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 28));
    PostMessageW(kov_.edit, WM_LBUTTONUP, 0, MAKELPARAM(110, 28));
    return WaitFor(
        [&] {
          for (const String& t : e2e::StatusTexts(kov_.main, kov_.pid))
            if (t.rfind(L"Offset(h): ", 0) == 0) return t.size() <= 11 + 3;
          return false;
        },
        20000);
  }
  // Why the dialog could not be prepared.
  const char* dialogFailure = nullptr;
  HWND Failed(const char* why) {
    dialogFailure = why;
    return nullptr;
  }
  // The dialog opened with its shortcut, the data type and options chosen
  // and the pattern typed.
  HWND OpenDialog() {
    const bool replace = case_.action == TAction::ReplaceAll;
    Command(replace ? TCommand::SearchReplace1 : TCommand::SearchFind1);
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = Dialog(replace ? L"Replace" : L"Find")) != nullptr; }, 20000)) return Failed("no dialog came up");
    HWND tabs = e2e::ChildWindow(dialog, L"TabControl");
    if (!tabs) return Failed("no data-type tabs");
    if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != case_.tab) {
      e2e::RemoteBlock remote(kov_.pid, sizeof(RECT));
      SendMessageW(tabs, TCM_GETITEMRECT, case_.tab, reinterpret_cast<LPARAM>(remote.At()));
      RECT r{};
      remote.Get(0, &r, sizeof r);
      const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageW(tabs, WM_LBUTTONUP, 0, at);
      if (!WaitFor([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == case_.tab; }, 5000)) return Failed("the tab was not chosen");
    }
    if (case_.tab == 0) {
      HWND check = e2e::ChildWindow(dialog, L"CheckBox", L"&Case sensitive");
      if (!check) return Failed("no case check box");
      const LRESULT want = case_.caseSensitive ? BST_CHECKED : BST_UNCHECKED;
      if (SendMessageW(check, BM_GETCHECK, 0, 0) != want) PostMessageW(check, BM_CLICK, 0, 0);
      if (!WaitFor([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == want; }, 5000)) return Failed("the case check box kept its state");
    }
    const std::vector<HWND> edits = e2e::EditsFromTheTop(dialog);
    if (edits.size() < (replace ? 2u : 1u)) return Failed("no pattern box");
    SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (const char* p = case_.pattern; *p; ++p) PostMessageW(edits[0], WM_CHAR, static_cast<WPARAM>(*p), 1);
    if (replace) {
      SendMessageW(edits[1], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      for (const char* p = case_.replacement; *p; ++p) PostMessageW(edits[1], WM_CHAR, static_cast<WPARAM>(*p), 1);
    }
    // Every typed key is in the box before the click: the clock runs from
    // Enter, not from typing that is still queued.
    if (!WaitFor([&] { return BoxShows(edits[0], case_.pattern); }, 20000) ||
        (replace && !WaitFor([&] { return BoxShows(edits[1], case_.replacement); }, 20000)))
      return Failed("the typed text did not reach the box");
    HWND ok = e2e::ChildWindow(dialog, L"Button", L"OK");
    if (!ok || !WaitFor([&] { return IsWindowEnabled(ok) != FALSE; }, 5000)) return Failed("the OK button stayed disabled");
    SetForegroundWindow(dialog);
    WaitFor([&] { return GetForegroundWindow() == dialog; }, 3000);
    return dialog;
  }
};

String HexOffset(int64_t offset) { return IntToHex(offset, 1); }

void Run(kovbench::TRun& run, const TCase& c) {
  TFindSession s(c);
  if (s.failure_) return run.Fail(s.failure_);
  const String hit = HexOffset(c.action == TAction::ReplaceAll ? kRareAt[0] : kNeedleAt);
  const char* failure = nullptr;
  HWND dialog = nullptr;
  // F3 continues the search a Find with the dialog's default options began.
  if (c.action == TAction::FindAgain) {
    if (!s.CaretToStart()) return run.Fail("the caret did not go to the start");
    if (!(dialog = s.OpenDialog())) return run.Fail(s.dialogFailure);
    PostMessageW(e2e::ChildWindow(dialog, L"Button", L"OK"), BM_CLICK, 0, 0);
    if (!WaitFor([&] { return s.StatusShows(hit); })) return run.Fail("the first find selected no hit");
  }
  const SIZE_T bytesBefore = s.kov_.PrivateBytes();
  SIZE_T bytesMax = bytesBefore;
  double started = 0;
  auto prepare = [&] {
    if (failure) return;
    // The reference first, so both read the file from the page cache.
    int64_t count = -1;
    const double ms = GrepMs(c.grepOptions, c.grepNeedle, count);
    if (ms < 0) failure = "grep gave no figure";
    s.grepMs.push_back(ms);
    s.grepCount = count;
    if (c.action == TAction::ReplaceAll && s.kov_.main) {
      // The replacement made by the sample before is undone.
      s.Command(TCommand::EditUndo1);
      WaitFor([&] { return !s.StatusShows(L"* Modified *"); }, 20000);
    }
    if (!s.CaretToStart()) failure = "the caret did not go to the start";
    else if (c.action != TAction::FindAgain && !(dialog = s.OpenDialog())) failure = s.dialogFailure;
  };
  auto operation = [&] {
    if (failure) return;
    started = Now();
    HWND allButton = e2e::ChildWindow(dialog, L"Button", c.action == TAction::ReplaceAll ? L"Replace &all" : L"Search &all");
    if ((c.action == TAction::ReplaceAll || c.action == TAction::SearchAll) && !allButton) {
      failure = "no \"all\" button";
      return;
    }
    switch (c.action) {
      case TAction::Find: PostMessageW(e2e::ChildWindow(dialog, L"Button", L"OK"), BM_CLICK, 0, 0); break;
      case TAction::FindAgain: s.Command(TCommand::SearchFindAgain1); break;
      case TAction::ReplaceAll:
      case TAction::SearchAll: PostMessageW(allButton, BM_CLICK, 0, 0); break;
    }
    HWND box = nullptr;
    const bool done = c.action == TAction::ReplaceAll
                          ? WaitFor([&] { return (box = s.MessageBoxShown()) != nullptr; })
                          : WaitFor([&] { return s.StatusShows(hit); });
    s.kovMs.push_back(Now() - started);
    bytesMax = std::max(bytesMax, s.kov_.PrivateBytes());
    if (!done) failure = "the hit was not selected in time";
    if (box) {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      WaitFor([&] { return !IsWindow(box); }, 20000);
    }
  };
  run.Measure(operation, prepare);
  if (failure) return run.Fail(failure);
  // Each warm-up call timed Kov.exe and grep too.
  e2e::DropWarmUp(s.kovMs, run.WarmUpCalls());
  e2e::DropWarmUp(s.grepMs, run.WarmUpCalls());
  const e2e::TSpread kov = e2e::SpreadOf(s.kovMs), grep = e2e::SpreadOf(s.grepMs);
  char note[500];
  std::snprintf(note, sizeof note,
                "%s: Kov.exe median %s (seen from outside, from the key or click to the hit shown); "
                "grep %s %s median %s (%lld lines); ratio %.2f; committed bytes %.1f MiB before, at most "
                "%.1f MiB during the runs",
                c.what, e2e::Describe(kov, 0).c_str(), c.grepOptions, c.grepNeedle, e2e::Describe(grep, 0).c_str(),
                static_cast<long long>(s.grepCount), grep.Median > 0 ? kov.Median / grep.Median : 0.0,
                bytesBefore / 1048576.0, bytesMax / 1048576.0);
  run.Note(note);
}

// Text with the dialog's options as a new user finds them: the editor's
// character set, case ignored.
void FindTextWithDefaultOptions(kovbench::TRun& run) {
  Run(run, {TAction::Find, 0, false, kNeedle, nullptr, "-i", kNeedle, "text, default options (case ignored)"});
}
void FindTextCaseSensitive(kovbench::TRun& run) {
  Run(run, {TAction::Find, 0, true, kNeedle, nullptr, "", kNeedle, "text, case sensitive"});
}
void FindTextIgnoringCaseTypedInLowerCase(kovbench::TRun& run) {
  Run(run, {TAction::Find, 0, false, "needle-kov", nullptr, "-i", "needle-kov", "text typed in lower case, case ignored"});
}
void FindHex(kovbench::TRun& run) {
  Run(run, {TAction::Find, 1, false, "4E 45 45 44 4C 45 2D 4B 4F 56", nullptr, "", kNeedle, "hex values"});
}
void FindAgainFromTheStart(kovbench::TRun& run) {
  Run(run, {TAction::FindAgain, 0, false, kNeedle, nullptr, "-i", kNeedle, "F3 from the start, default options"});
}
void ReplaceAllOfARareValue(kovbench::TRun& run) {
  Run(run, {TAction::ReplaceAll, 1, false, "4B 4F 56 52 41 52 45 38", "4B 4F 56 52 41 52 45 39", "", kRare,
            "replace all of 8 hex bytes found 3 times"});
}
void SearchAll(kovbench::TRun& run) {
  Run(run, {TAction::SearchAll, 0, false, kNeedle, nullptr, "-i", kNeedle, "search all, default options"});
}

KOV_BENCHMARK(FindTextWithDefaultOptions);
KOV_BENCHMARK(FindTextCaseSensitive);
KOV_BENCHMARK(FindTextIgnoringCaseTypedInLowerCase);
KOV_BENCHMARK(FindHex);
KOV_BENCHMARK(FindAgainFromTheStart);
KOV_BENCHMARK(ReplaceAllOfARareValue);
KOV_BENCHMARK(SearchAll);

}  // namespace
