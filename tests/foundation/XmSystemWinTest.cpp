// System helpers, process information, the administrator test and the HTTP
// download against a server this test runs on 127.0.0.1.
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "foundation/XmAdmin.h"
#include "foundation/XmBestFit1252.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmHttp.h"
#include "foundation/XmStartupTools.h"
#include "foundation/XmSysInfo.h"
#include "foundation/TinyHttpServer.h"
#include "foundation/XmSystem.h"
#include "gui/GuiTestUtil.h"
#include "gui/PumpUntil.h"
#include "rtl/WinClasses.h"

namespace {

using namespace httptest;

using guitest::PumpUntil;

// A manual-reset event that starts unsignalled. It stays signalled after a wait has seen it, so a
// wait that wrongly repeated would report again.
struct Event {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(h); }
};

// Three outcomes of one asynchronous wait. The callback arrives on the main thread, so nothing is
// delivered until PumpUntil serves that thread.
TEST(XmWaitAsync, SignalledTimeoutAndCancelled) {
  Event e;
  int calls = 0;
  TWaitForObjectResult result = worFailed;
  auto wait = WaitForObjectAsync(e.h, INFINITE, [&](HANDLE h, TWaitForObjectResult r, const String& error) {
    EXPECT_EQ(h, e.h);
    EXPECT_EQ(error, L"");
    EXPECT_EQ(GetCurrentThreadId(), TThread::MainThreadID());
    result = r;
    ++calls;
  });
  EXPECT_FALSE(PumpUntil([&] { return calls > 0; }, 100));
  SetEvent(e.h);
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, 5000));
  EXPECT_EQ(result, worSignaled);
  // The event is still signalled here, so this shows that one wait reports once.
  EXPECT_FALSE(PumpUntil([&] { return calls > 1; }, 100));
  wait.reset();

  Event never;
  int timeouts = 0;
  // A timeout of 0 on an unsignalled event ends at once, yet the result still comes through the
  // callback and needs pumping.
  auto t = WaitForObjectAsync(never.h, 0, [&](HANDLE, TWaitForObjectResult r, const String&) {
    EXPECT_EQ(r, worTimeout);
    ++timeouts;
  });
  ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }, 5000));

  int cancelled = 0;
  auto c = WaitForObjectAsync(never.h, INFINITE, [&](HANDLE, TWaitForObjectResult, const String&) { ++cancelled; });
  // Releasing the wait cancels it. The event is signalled only afterwards, so a callback now would
  // come from a wait that outlived its owner.
  c.reset();
  SetEvent(never.h);
  EXPECT_FALSE(PumpUntil([&] { return cancelled > 0; }, 200));
}

TEST(XmWaitAsync, ReleaseWhileTheCallbackWaitsRunsIt) {
  Event e;
  int calls = 0;
  auto wait = WaitForObjectAsync(e.h, INFINITE, [&](HANDLE, TWaitForObjectResult, const String&) { ++calls; });
  SetEvent(e.h);
  // Let the worker reach its call to the main thread without serving it.
  ASSERT_EQ(WaitForSingleObject(SyncEvent(), 5000), WAIT_OBJECT_0);
  // Nothing is pumped between the signal and this line, so the count of 1 shows that the release
  // itself serves the call the worker is waiting on. The callback can therefore run inside reset,
  // and what it captures must still be alive then.
  wait.reset();
  EXPECT_EQ(calls, 1);
}

// A process handle becomes signalled when the process ends, so the same wait serves for processes.
TEST(XmWaitAsync, ProcessEnd) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, so this has to be a writable array and not a
  // pointer to a literal.
  wchar_t cmd[] = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  int calls = 0;
  auto wait = WaitForObjectAsync(pi.hProcess, INFINITE, [&](HANDLE, TWaitForObjectResult r, const String&) {
    EXPECT_EQ(r, worSignaled);
    ++calls;
  });
  EXPECT_TRUE(PumpUntil([&] { return calls == 1; }, 20000));
  // The wait is released before the process handle is closed, so the worker never waits on a
  // closed handle.
  wait.reset();
  CloseHandle(pi.hProcess);
}

// The first argument chooses between full paths (true) and bare file names (false) in FileName.
TEST(XmSysInfo, ListsThisProcess) {
  TProcessesInfo list;
  ASSERT_TRUE(GetProcessesInfo(true, list));
  // Points into the list, so it must be used before the second GetProcessesInfo call fills that
  // list again.
  const XmSysInfo::TProcessInfo* self = nullptr;
  for (const auto& p : list) {
    if (p.PID == GetCurrentProcessId()) self = &p;
    if (p.PID == 0) {
      EXPECT_EQ(p.FileName, L"System idle process");
      EXPECT_EQ(p.ProcessBitness, pb64);
    }
  }
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(SameText(self->FileName, XmStartup::GetProgramFileName())) << self->FileName;
  EXPECT_EQ(self->ProcessBitness, pb64);
  ASSERT_TRUE(GetProcessesInfo(false, list));
  for (const auto& p : list)
    if (p.PID == GetCurrentProcessId()) {
      // The bare name is compared with a literal, so renaming the test program means changing it
      // here too.
      EXPECT_TRUE(SameText(p.FileName, L"foundation_system_tests.exe")) << p.FileName;
    }
  EXPECT_TRUE(IsWin2000OrLater());
  EXPECT_TRUE(IsWindowsVersionAtLeast(5, 1));
  EXPECT_FALSE(IsWindowsVersionAtLeast(99, 0));
}

// Compares IsAdministrator with the system's own membership test, then repeats it on a thread
// whose token has the administrators group disabled. The result must follow the thread's token,
// not just the process's.
TEST(XmAdmin, NormalAndRestrictedToken) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
  BOOL member = FALSE;
  // With a null token the system checks the calling thread's effective token, which is what
  // IsAdministrator is compared with.
  ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
  EXPECT_EQ(IsAdministrator(), member != FALSE);

  HANDLE process = nullptr, restricted = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &process));
  // Listing the group as a SID to disable leaves it in the new token for deny checks, where it no
  // longer grants anything.
  SID_AND_ATTRIBUTES disable{admins, 0};
  ASSERT_TRUE(CreateRestrictedToken(process, 0, 1, &disable, 0, nullptr, 0, nullptr, &restricted));
  HANDLE impersonation = nullptr;
  // SetThreadToken takes an impersonation token, while restricting the process token gives a
  // primary one, hence the duplicate.
  ASSERT_TRUE(DuplicateToken(restricted, SecurityImpersonation, &impersonation));
  ASSERT_TRUE(SetThreadToken(nullptr, impersonation));
  // The answer is stored and the thread put back on the process token before anything is checked,
  // so the rest of the test does not run with the restricted token.
  const bool asRestricted = IsAdministrator();
  RevertToSelf();
  EXPECT_FALSE(asRestricted);  // the group is held for denying only
  EXPECT_FALSE(IsGroupMember(0x7FFFFFF0));
  CloseHandle(impersonation);
  CloseHandle(restricted);
  CloseHandle(process);
  FreeSid(admins);
}

TEST(XmSystemWin, FilesShellAndText) {
  // A name without a folder part gives the current directory, with its trailing backslash.
  String folder = ExtractFolderOrCurrentDir(L"b.txt");
  wchar_t cur[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cur);
  EXPECT_EQ(folder, AddTrailingBackslash(cur));
  EXPECT_EQ(ExtractFolderOrCurrentDir(L"C:\\x\\b.txt"), L"C:\\x\\");
  EXPECT_TRUE(IsExistingFile(XmStartup::GetProgramFileName()));
  EXPECT_FALSE(IsExistingFile(XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName())));
  // The first seven characters, "C:\dir\", must survive although a colon and backslashes are not
  // allowed in a name. The search for bad characters therefore starts at index 7.
  String cleaned = MakeValidFileName(L"C:\\dir\\a<b>c?.txt", false);
  EXPECT_EQ(cleaned.substr(0, 7), L"C:\\dir\\");
  EXPECT_EQ(cleaned.find_first_of(L"<>?", 7), String::npos) << cleaned;
  EXPECT_EQ(MakeValidFileName(L"plain.txt", false), L"plain.txt");
  // With true the name also gets the current folder in front.
  EXPECT_EQ(MakeValidFileName(L"plain.txt", true), folder + L"plain.txt");

  HDC dc = GetDC(nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The widths below are measured in the font selected into the DC. The old font goes back in
  // before the DC is released.
  HGDIOBJ old = SelectObject(dc, font);
  const String longPath = L"C:\\a very long folder name\\another long folder\\file name.txt";
  // The shortened path must be really shorter, carry the ellipsis and fit 120 pixels in the same
  // font; a path that already fits comes back unchanged.
  String shortened = ShortenPathToWidth(dc, longPath, 120);
  EXPECT_LT(shortened.size(), longPath.size());
  EXPECT_NE(shortened.find(L"..."), String::npos) << shortened;
  EXPECT_LE(GetTextWidthCompat(dc, shortened).cx, 120);
  EXPECT_EQ(ShortenPathToWidth(dc, L"C:\\a.txt", 1000), L"C:\\a.txt");
  SIZE ink = GetTextInkSize(L"W", dc, font), box = GetTextWidthCompat(dc, L"W");
  EXPECT_GT(ink.cx, 1);
  EXPECT_LE(ink.cy, box.cy + 1);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  for (LPCWSTR id : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION}) {
    HICON icon = LoadSystemStockIcon(id, true);
    EXPECT_NE(icon, nullptr);
    // The icon handle belongs to the caller, so each one is destroyed here.
    DestroyIcon(icon);
  }
  HWND w = CreateWindowExW(0, L"STATIC", L"menu", WS_OVERLAPPED | WS_SYSMENU, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EnableSystemMenuClose(w, false);
  // GetSystemMenu with FALSE returns the window's own menu handle, so this reads the state that
  // EnableSystemMenuClose has just set.
  EXPECT_TRUE(GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  EnableSystemMenuClose(w, true);
  EXPECT_FALSE(GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  DestroyWindow(w);
  HWND plain = CreateWindowExW(0, L"STATIC", L"plain", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EnableSystemMenuClose(plain, false);  // no system menu: nothing happens
  DestroyWindow(plain);

  int runs = 0;
  // The callable runs once and before the function returns, as the count is read straight
  // afterwards.
  ExecuteWithoutFsRedirection([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

// Writes a real shortcut to this program through the shell's COM object, then reads its target
// back. A missing shortcut gives an empty string, not an error.
TEST(XmSystemWin, ShortcutTarget) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // The process id in the name keeps test runs at the same time from sharing a file.
  const String lnk = String(tmp) + L"kovtest" + IntToStr(GetCurrentProcessId()) + L".lnk";
  const String target = XmStartup::GetProgramFileName();
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&link))));
  link->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  ASSERT_TRUE(SUCCEEDED(file->Save(lnk.c_str(), TRUE)));
  // Both interfaces are released before CoUninitialize, since COM objects must not be used after
  // it. GetShortcutTarget then runs without the COM initialisation made here.
  file->Release();
  link->Release();
  CoUninitialize();
  EXPECT_TRUE(SameText(GetShortcutTarget(lnk), target)) << GetShortcutTarget(lnk);
  EXPECT_EQ(GetShortcutTarget(lnk + L".missing"), L"");
  DeleteFileW(lnk.c_str());
  EXPECT_FALSE(IsShortcutFileType(L".kovnosuchextension"));
}

// The focus of the foreground window's thread, read from this thread and
// from another one (which attaches its input to read it).
TEST(XmSystemWin, ForegroundFocusFromThisThreadAndAnother) {
  HWND top = CreateWindowExW(0, L"STATIC", L"focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetForegroundWindow(top);
  SetFocus(edit);
  // Activation and focus take effect through messages, so the test pumps until both hold. If the
  // system refuses the foreground, it stops here instead of comparing the wrong window.
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == top && GetFocus() == edit; }, 5000));
  EXPECT_EQ(GetForegroundFocusWindow(), edit);
  HWND fromOther = nullptr;
  // This thread sits in join and handles no messages meanwhile, so the call has to finish without
  // its help.
  std::thread other([&] { fromOther = GetForegroundFocusWindow(); });
  other.join();
  EXPECT_EQ(fromOther, edit);
  DestroyWindow(top);
}

TEST(XmSystemWin, VolumeLabelAndIconsOfAFile) {
  wchar_t label[1025] = {};
  // The expected label is read from the system, so the test holds on any machine; a volume that
  // cannot be read must give an empty label.
  const BOOL known = GetVolumeInformationW(L"C:\\", label, 1025, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(GetVolumeLabel(L"C:\\"), known ? String(label) : String());
  EXPECT_EQ(GetVolumeLabel(L"\\\\.\\NoSuchVolume\\"), L"");
  // The shell's own module holds icons: a count first, then one of them.
  const UINT count = ExtractIconExCompat(L"shell32.dll", -1, nullptr, nullptr, 0);
  EXPECT_GT(count, 0u);
  HICON large = nullptr, small = nullptr;
  EXPECT_GE(ExtractIconExCompat(L"shell32.dll", 0, &large, &small, 1), 1u);
  EXPECT_NE(large, nullptr);
  EXPECT_NE(small, nullptr);
  if (large) DestroyIcon(large);
  if (small) DestroyIcon(small);
}


TEST(XmHttp, DownloadsText) {
  // The literal is split before "e" because that letter is a hex digit and would otherwise become
  // part of the \x9F escape.
  const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(utf8.size()) + "\r\nConnection: close\r\n\r\n";
  // Maps each path to the pieces its answer is sent in. For "/split" the first piece ends with C3
  // and the second begins with BC, so the two halves of one character arrive apart.
  TinyHttpServer server({
      {"/text?x=1", {Response("200 OK", "Hello, world")}},
      {"/split", {head + utf8.substr(0, 3), utf8.substr(3, 5), utf8.substr(8)}},  // cuts inside two characters
      {"/ansi", {Response("200 OK", "caf\xE9")}},
      {"/empty", {Response("200 OK", "")}},
      {"/missing", {Response("404 Not Found", "gone")}},
      {"/moved", {Response("302 Found", "")}},
  });
  EXPECT_EQ(HttpDownloadTextFile(nullptr, L"Kov", server.Url("/text?x=1")), L"Hello, world");
  // lastRequest is overwritten by later requests, so the headers are checked before the next
  // download.
  EXPECT_NE(server.lastRequest.find("Accept-Charset: utf-8\r\n"), std::string::npos);
  EXPECT_NE(server.lastRequest.find("User-Agent: Kov"), std::string::npos);

  std::vector<String> pieces;
  HttpDownloadTextChunks(nullptr, L"Kov", server.Url("/split"), [&](const String& t) {
    pieces.push_back(t);
    return true;
  });
  // The pieces are joined before the comparison because the network may merge or divide what the
  // server sent; their number is not fixed.
  String whole;
  for (const auto& p : pieces) whole += p;
  EXPECT_EQ(whole, L"Gr\u00fc\u00dfe \u20ac");

  // E9 alone is not valid UTF-8, so the text falls back to the ANSI code page. The expected letter
  // assumes a code page such as 1252.
  EXPECT_EQ(HttpDownloadTextFile(nullptr, L"Kov", server.Url("/ansi")), L"caf\u00e9");  // the ANSI code page
  int calls = 0;
  // The comma expression counts the call and returns true to go on. An empty body must not call
  // back at all.
  HttpDownloadTextChunks(nullptr, L"Kov", server.Url("/empty"), [&](const String&) { return ++calls, true; });
  EXPECT_EQ(calls, 0);

  try {
    HttpDownloadTextFile(nullptr, L"Kov", server.Url("/missing"));
    FAIL();
  } catch (const EWinInetError& e) {
    EXPECT_EQ(e.Message, L"The file \"" + server.Url("/missing") + L"\" could not be found.");
    // The server did answer, so there is no system error to report and the code stays 0.
    EXPECT_EQ(e.ErrorCode, 0u);
  }
  try {
    // The 302 answer is given no target to follow, so its status reaches the caller in the
    // message.
    HttpDownloadTextFile(nullptr, L"Kov", server.Url("/moved"));
    FAIL();
  } catch (const EWinInetError& e) {
    EXPECT_EQ(e.Message, L"The file \"" + server.Url("/moved") + L"\" could not be downloaded. HTTP status code: 302");
  }
  try {
    // This path is not in the server's table, and the test relies on the server answering it with
    // status 500.
    HttpDownloadTextFile(nullptr, L"Kov", server.Url("/other"));
    FAIL();
  } catch (const EWinInetError& e) {
    EXPECT_NE(e.Message.find(L"HTTP status code: 500"), String::npos);
  }
}

TEST(XmHttp, CallbackStopsReadingAndFailuresAreClear) {
  TinyHttpServer server({{"/long", {Response("200 OK", std::string(64, 'a')).substr(0, 80), std::string(20, 'b')}}});
  int calls = 0;
  // Returning false ends the download. The answer is sent in two pieces, so a reader that carried
  // on could call back a second time.
  HttpDownloadTextChunks(nullptr, L"Kov", server.Url("/long"), [&](const String&) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);

  EXPECT_THROW(CrackUrl(L"not a url"), EWinInetError);
  // A URL with every part present: the query and the fragment stay together in ExtraInfo, with
  // their "?" and "#", and are not part of UrlPath.
  TUrlParts p = CrackUrl(L"https://user:pw@example.org:8443/a/b.txt?q=1#f");
  EXPECT_EQ(p.SchemeKind, 4);
  EXPECT_EQ(p.HostName, L"example.org");
  EXPECT_EQ(p.Port, 8443);
  EXPECT_EQ(p.UserName, L"user");
  EXPECT_EQ(p.Password, L"pw");
  EXPECT_EQ(p.UrlPath, L"/a/b.txt");
  EXPECT_EQ(p.ExtraInfo, L"?q=1#f");

  // A port nobody listens on.
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The port stays 0, so bind picks a free one and getsockname reads it back. Once the socket is
  // closed, a connection to that port is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  closesocket(s);
  try {
    HttpDownloadTextFile(nullptr, L"Kov", L"http://127.0.0.1:" + IntToStr(ntohs(addr.sin_port)) + L"/x");
    FAIL();
  } catch (const EWinInetError& e) {
    // No HTTP answer exists here, so unlike a 404 the failure carries a nonzero system error code.
    EXPECT_NE(e.ErrorCode, 0u);
    EXPECT_FALSE(e.Message.empty());
  }
}

}  // namespace

namespace {

TEST(XmFormattingWin, Durations) {
  // Durations are counted in units of 100 nanoseconds, 10000 to the millisecond.
  const int64_t ticksPerMs = 10000;
  // 4294967296 ms is 2^32, one more than 32 bits can hold, and about 49.7 days.
  EXPECT_EQ(FormatDuration(4294967296LL * ticksPerMs, 0), L"Exceedingly long");
  EXPECT_NE(FormatDuration(65000 * ticksPerMs, 0), L"");
  // Without the system's duration formatting: "HH:mm:ss" of the time of
  // day, with the locale's time separator.
  TDurationFormatFunction system = SetDurationFormatFunction(nullptr);
  // The colon remains if the locale cannot be read. The comparisons use just the first character
  // of the separator.
  wchar_t sep[8] = L":";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, 8);
  // 3723000 ms are 3723 seconds: 1 hour, 2 minutes and 3 seconds.
  EXPECT_EQ(FormatDuration(3723000 * ticksPerMs, 1), String(L"01") + sep[0] + L"02" + sep[0] + L"03");
  // 90000000 ms are 25 hours. As a time of day the full day drops out and 01:00:00 is left.
  EXPECT_EQ(FormatDuration(90000000LL * ticksPerMs, 1), String(L"01") + sep[0] + L"00" + sep[0] + L"00");
  // The replaced function is process-wide state for the formatter, so it is put back for the tests
  // that follow.
  SetDurationFormatFunction(system);
}

// The system's duration text where it has one: the user's locale, the
// default format, the milliseconds in 100-nanosecond units; its failure is
// raised with the system's error.
namespace durationfake {
// These globals keep what the last call to Format received, and g_fail makes it fail. Format must
// match TDurationFormatFunction, a plain function pointer, so it cannot carry state of its own.
unsigned long long g_duration = 0;
unsigned long g_locale = 0;
bool g_formatGiven = false;
bool g_fail = false;
int __stdcall Format(unsigned long locale, unsigned long, const void*, unsigned long long duration,
                     const wchar_t* format, wchar_t* buffer, int size) {
  g_locale = locale;
  g_duration = duration;
  g_formatGiven = format != nullptr;
  if (g_fail) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static const wchar_t text[] = L" 1 hr 2 min ";
  // A size of 0 asks for the length needed, which counts the terminator: 12 characters plus 1 give
  // 13. The copy below writes the terminator too.
  if (size == 0) return static_cast<int>(std::size(text));
  if (size < static_cast<int>(std::size(text))) return 0;
  std::copy(std::begin(text), std::end(text), buffer);
  return static_cast<int>(std::size(text));
}
}  // namespace durationfake

TEST(XmFormattingWin, DurationTextComesFromTheSystemWhenItHasOne) {
  TDurationFormatFunction previous = SetDurationFormatFunction(&durationfake::Format);
  // 37230004000 units are 3723000.4 ms, which rounds to 3723000 ms, so the fake is handed
  // 37230000000.
  EXPECT_EQ(FormatDuration(37230004000LL, 1), L"1 hr 2 min");  // cut at its end and trimmed
  EXPECT_EQ(durationfake::g_duration, 3723000ULL * 10000);       // rounded to whole milliseconds
  EXPECT_EQ(durationfake::g_locale, static_cast<unsigned long>(LOCALE_USER_DEFAULT));
  EXPECT_FALSE(durationfake::g_formatGiven);
  // From here the fake sets the last error and returns 0, and FormatDuration must pass that same
  // code on in its exception.
  durationfake::g_fail = true;
  try {
    FormatDuration(10000, 1);
    ADD_FAILURE() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
  }
  durationfake::g_fail = false;
  SetDurationFormatFunction(previous);
}

// Conversions in both directions. The checks ask whether text survives exactly, so a lone UTF-8
// lead byte or a character the code page lacks counts as a failure.
TEST(XmFormattingWin, CodePages) {
  EXPECT_EQ(GetLocaleAnsiCodePage(0x0409, true), 1252);
  EXPECT_EQ(GetLocaleAnsiCodePage(0x0419, true), 1251);
  EXPECT_TRUE(IsValidInCodePage("", 65001));
  EXPECT_TRUE(IsValidInCodePage("\xC3\xA4", 65001));
  EXPECT_FALSE(IsValidInCodePage("\xC3", 65001));
  EXPECT_FALSE(IsValidInCodePage("caf\xE9", 65001));
  EXPECT_TRUE(CanConvertToCodePage(L"caf\u00e9", 1252));
  EXPECT_FALSE(CanConvertToCodePage(L"\u20ac", 437));
  EXPECT_FALSE(CanConvertToCodePage(L"\u0100", 1252));  // best fit would turn it into "A"
  EXPECT_TRUE(CanConvertToCodePage(L"", 437));
  EXPECT_EQ(XmStartup::CodePageToWide("caf\xE9", 1252), L"caf\u00e9");
  // In code page 1251 the bytes CA EE E2 are three Cyrillic letters; the reverse conversion below
  // must give the same bytes.
  EXPECT_EQ(XmStartup::CodePageToWide("\xCA\xEE\xE2", 1251), L"\u041a\u043e\u0432");
  // MB_COMPOSITE splits the accented letter into "e" and the combining accent U+0301, two
  // characters from one byte.
  EXPECT_EQ(XmStartup::CodePageToWide("\xE9", 1252, MB_COMPOSITE), L"e\u0301");
  EXPECT_EQ(XmStartup::WideToCodePage(L"\u041a\u043e\u0432", 1251), "\xCA\xEE\xE2");
  EXPECT_EQ(XmStartup::WideToCodePage(L"", 1251), "");
  EXPECT_EQ(CodePageToUnicode("caf\xE9", 1252, 0), L"caf\u00e9");
  EXPECT_EQ(CodePageToUnicode("", 1252, 0), L"");
}

// Folder names take the best fit of the system's own conversion.
TEST(XmStartupToolsWin, TheBestFitTableIsTheSystems) {
  // Runs through each UTF-16 unit except 0 and the surrogates, which are not characters on their
  // own, and compares the table with the system's conversion. Flags of 0 let WideCharToMultiByte
  // use best fit.
  int checked = 0, wrong = 0;
  for (unsigned u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const wchar_t c = static_cast<wchar_t>(u);
    char byte = 0;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(1252, 0, &c, 1, &byte, 1, nullptr, &usedDefault);
    // Converting back tells an exact character from a best fit. U+00E9 becomes E9 and returns as
    // itself, so it is skipped; U+0100 becomes 41, returns as "A", and 41 is the expected entry.
    wchar_t back = 0;
    if (n == 1) MultiByteToWideChar(1252, 0, &byte, 1, &back, 1);
    if (n == 1 && back == c) continue;  // a character of the code page itself
    // If the system had to use its default character there is no best fit, and the table must
    // answer -1.
    const int expected = n == 1 && !usedDefault ? static_cast<unsigned char>(byte) : -1;
    ++checked;
    // Mismatches are all counted, but only the first ten are printed.
    if (XmStartup::BestFit1252(c) != expected && ++wrong <= 10)
      ADD_FAILURE() << std::hex << u << ": " << XmStartup::BestFit1252(c) << " instead of " << expected;
  }
  EXPECT_EQ(wrong, 0);
  // Guards against a scan that compares nothing. Of 63487 units at most 256 can be skipped, one
  // for each byte value, so at least 63231 are checked.
  EXPECT_GT(checked, 60000);
}

TEST(XmStartupToolsWin, CreateFolderPathMakesRelativeFoldersAndNeverAFileIntoOne) {
  using namespace XmStartup;
  wchar_t tmp[MAX_PATH], previous[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  GetCurrentDirectoryW(MAX_PATH, previous);
  const String root = String(tmp) + L"kovfolders" + IntToStr(GetCurrentProcessId());
  ASSERT_TRUE(CreateFolderPath(root));
  // Relative paths resolve against the process's current folder, so the test moves into its own
  // root first.
  ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
  const String blocker = root + L"\\blocker";
  ASSERT_TRUE(WriteFileBytes(blocker, "x"));
  const String shortBlocker = root + L"\\bl";
  ASSERT_TRUE(WriteFileBytes(shortBlocker, "x"));
  struct Case {
    const wchar_t* Path;  // relative to the current folder
    bool Result;
    const wchar_t* Made;  // the folder that must exist afterwards, or ""
  };
  const Case cases[] = {
      {L"one", true, L"one"},                   // a single component
      {L"two\\three\\", true, L"two\\three"},  // several, with a trailing "\\"
      {L"blocker", false, L""},                 // a file is no folder
      {L"blocker\\sub", false, L""},
      {L"ab", true, L"ab"},  // short names are folders too, not drives
      {L"x\\", true, L"x"},
      {L"bl", false, L""},
      {L"C:", true, L""},  // a bare drive is taken as there
      {L"C:\\", true, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateFolderPath(c.Path), c.Result) << c.Path;
    if (*c.Made) {
      EXPECT_TRUE(FolderExists(root + L"\\" + c.Made)) << c.Path;
    }
  }
  // The failed calls must have left both files in place, neither replaced nor deleted.
  EXPECT_TRUE(FileExistsNotFolder(blocker));
  EXPECT_TRUE(FileExistsNotFolder(shortBlocker));
  // Moves back before the clean-up, because a folder that is the current one cannot be removed.
  SetCurrentDirectoryW(previous);
  DeleteFileW(blocker.c_str());
  DeleteFileW(shortBlocker.c_str());
  // RemoveDirectoryW removes only empty folders, so inner ones go first; the empty string at the
  // end stands for the root itself.
  for (const wchar_t* d : {L"\\one", L"\\two\\three", L"\\two", L"\\ab", L"\\x", L""})
    RemoveDirectoryW((root + d).c_str());
}

TEST(XmStartupToolsWin, FilesVersionsAndProcesses) {
  using namespace XmStartup;
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const String root = String(tmp) + L"kovstart" + IntToStr(GetCurrentProcessId());
  const String nested = root + L"\\a\\b\\c\\";
  EXPECT_FALSE(CreateFolderPath(L""));
  // One call makes the root and the three levels below it.
  EXPECT_TRUE(CreateFolderPath(nested));
  EXPECT_TRUE(FolderExists(nested));
  const String file = nested + L"f.lang";
  EXPECT_TRUE(WriteFileBytes(file, "DEU"));
  EXPECT_TRUE(WriteFileBytes(file, "FRA"));  // replaces
  EXPECT_EQ(ReadFileBytes(file), "FRA");
  EXPECT_TRUE(FileExistsNotFolder(file));
  EXPECT_FALSE(FileExistsNotFolder(nested + L"missing"));
  EXPECT_FALSE(FileExistsNotFolder(root + L"\\a"));
  EXPECT_EQ(ReadFileBytes(nested + L"missing"), "");
  // Share mode 0 shuts out other opens while this handle lives, so writing and reading both fail.
  // ReadFileBytes then gives an empty string, just as for a missing file.
  HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFileBytes(file, "XXX"));  // cannot be replaced while open
  EXPECT_EQ(ReadFileBytes(file), "");
  CloseHandle(lock);
  // The refused write must not have damaged the old content.
  EXPECT_EQ(ReadFileBytes(file), "FRA");
  EXPECT_EQ(RenameFileExtension(L"C:\\x\\Kov.exe", L".DEU"), L"C:\\x\\Kov.DEU");
  DeleteFileW(file.c_str());
  for (const wchar_t* d : {L"\\a\\b\\c", L"\\a\\b", L"\\a", L""}) RemoveDirectoryW((root + d).c_str());

  const String program = GetProgramFileName();
  uint32_t lc = 0;
  String value;
  // An empty entry name still succeeds for this program, while an entry that does not exist
  // returns false.
  EXPECT_TRUE(GetFileVersionString(program, L"", lc, value));
  EXPECT_FALSE(GetFileVersionString(program, L"NoSuchEntry", lc, value));
  // The two DLLs used here must lie in the test program's folder. With two translations the lookup
  // gives up, and the company name comes back empty.
  const String two = ExtractFileFolder(program) + L"foundation_two_translations.dll";
  EXPECT_FALSE(GetFileVersionString(two, L"", lc, value));
  EXPECT_EQ(GetFileCompanyName(two), L"");
  uint16_t lang = 0;
  EXPECT_FALSE(GetFileLanguageID(ExtractFileFolder(program) + L"foundation_no_version.dll", lang));

  uint32_t code = 12345;
  // The return value is 0 when the program could be started, and the program's own exit code comes
  // back through the last argument.
  EXPECT_EQ(RunAndWait(L"cmd.exe /c exit 7", SW_HIDE, nullptr, code), 0u);
  EXPECT_EQ(code, 7u);
  code = 12345;
  EXPECT_NE(RunAndWait(L"kov-no-such-program.exe", SW_HIDE, nullptr, code), 0u);
  EXPECT_EQ(code, 12345u);  // untouched when nothing started
  code = 12345;
  EXPECT_EQ(ShellOpenAndWait(L"cmd.exe", L"/c exit 5", L"", nullptr, SW_HIDE, nullptr, code), 0u);
  EXPECT_EQ(code, 5u);

  // Handed to RunAndWait to keep this thread's messages moving during the wait. It empties the
  // queue on each call.
  struct Counter : TMessageProcessor {
    int calls = 0;
    void ProcessMessages(void*) override {
      ++calls;
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  } counter;
  // Puts a message in the queue before the wait starts, so the processor is called at least once
  // even if the child ends very quickly.
  PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
  EXPECT_EQ(RunAndWait(L"cmd.exe /c exit 0", SW_HIDE, &counter, code), 0u);
  EXPECT_GE(counter.calls, 1);
}

}  // namespace

namespace {

// Answers the system's authentication dialogs of this thread from a second
// thread, counting them.
struct AuthDialogAnswerer {
  AuthDialogAnswerer(DWORD uiThread, WORD button) {
    thread = std::thread([this, uiThread, button] {
      while (!stop) {
        HWND found = guitest::FindThreadDialog(uiThread);
        // A dialog stays findable until it has closed, so the last one is remembered; otherwise
        // one dialog would be counted and answered several times.
        if (found && found != last) {
          last = found;
          ++dialogs;
          PostMessageW(found, WM_COMMAND, button, 0);
        }
        Sleep(20);  // polling the other thread's windows; that thread runs the dialog
      }
    });
  }
  ~AuthDialogAnswerer() {
    // The flag must be set before join, or the loop would never end and join would wait forever.
    stop = true;
    thread.join();
  }
  std::atomic<bool> stop{false};
  std::atomic<int> dialogs{0};
  // Used by the worker thread alone, so unlike stop and dialogs it need not be atomic.
  HWND last = nullptr;
  // Declared last and started in the constructor's body, so the members the worker uses are
  // initialised before it runs.
  std::thread thread;
};

// The server refuses every request for this path, so confirming the dialog leads to another one
// until the download gives up after the third.
TEST(XmHttp, ServerAuthenticationIsAskedThreeTimes) {
  const std::string challenge = "WWW-Authenticate: Basic realm=\"kov\"\r\n";
  TinyHttpServer server({{"/auth", {Response("401 Unauthorized", "no", challenge)}}});
  // The dialogs are owned by a window of this thread.
  HWND parent = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  {
    AuthDialogAnswerer answerer(GetCurrentThreadId(), IDOK);
    try {
      HttpDownloadTextFile(parent, L"Kov", server.Url("/auth"));
      FAIL();
    } catch (const EWinInetError& e) {
      EXPECT_EQ(e.Message, L"The authentication has failed too frequently.");
    }
    // The worker counts a dialog before it posts the answer that closes it, so the number is
    // complete once the download has returned.
    EXPECT_EQ(answerer.dialogs, 3);
  }
  {
    // The first answerer ended with its block; two at once would both answer the same dialog.
    // Cancelling raises EAbort after a single dialog instead of the authentication error.
    AuthDialogAnswerer answerer(GetCurrentThreadId(), IDCANCEL);
    EXPECT_THROW(HttpDownloadTextFile(parent, L"Kov", server.Url("/auth")), EAbort);
    EXPECT_EQ(answerer.dialogs, 1);
  }
  DestroyWindow(parent);
}

}  // namespace
