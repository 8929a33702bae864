// Language modules: the lookup, the stored choice, the environment
// override, the "/chooselang" run and the choice dialog.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/FoundationStrings.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmLanguage.h"
#include "foundation/XmStartupTools.h"
#include "rtl/FileBytes.h"

using namespace XmLanguage;

namespace {

// The key lies in the machine part of the registry, so the test that creates it needs
// administrator rights.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kov Language Test_is1";

String Program() { return XmStartup::GetProgramFileName(); }
String Folder() { return XmStartup::ExtractFileFolder(Program()); }

void WriteText(const String& file, const std::string& text) {
  XmStartup::CreateFolderPath(XmStartup::ExtractFileFolder(file));
  rtltest::WriteAll(file, text);
}

using rtltest::ReadAll;

// Builds the path without creating anything. It has to match what the program derives itself,
// which the installed-copy test compares with LanguageSettingsFile.
String AppData(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
  return String(buf) + L"\\Kov Test _ Co\\KovLanguageTest\\KovLanguageTest.lang";
}

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // Runs before and after each test, because the module, the environment variable, the files and
  // the registry key outlive a test, and the files and the key even a crashed run. Failed
  // deletions are ignored, since most of these usually do not exist.
  static void Clean() {
    UnloadLanguageModule();
    // A null value removes the variable. An empty value would leave it set, which is a case of its
    // own in the override test.
    SetEnvironmentVariableW(kOverrideVariable, nullptr);
    DeleteFileW((Folder() + L"Settings\\KovLanguageTest.lang").c_str());
    DeleteFileW(AppData(CSIDL_APPDATA).c_str());
    DeleteFileW(AppData(CSIDL_COMMON_APPDATA).c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
  }
};

TEST_F(LanguageTest, StoredChoiceLoadsTheModuleWithFallbackPerText) {
  WriteText(Folder() + L"Settings\\KovLanguageTest.lang", "DEU");
  const String list = GetLanguageList(Program(), false);
  EXPECT_EQ(list, L"DEU");
  String module = LoadLanguageModule(Program(), list);
  EXPECT_TRUE(SameText(module, Folder() + L"Langs\\foundation_language_tests.DEU")) << module;
  EXPECT_EQ(LoadStr(SBytes), L"Bytes (Modul)");
  EXPECT_EQ(LoadStr(SKiB), L"KiB");  // not translated: the built-in text
  EXPECT_EQ(FormatByteSize(512, 0), L"512 Bytes (Modul)");
  UnloadLanguageModule();
  // LoadStr looks the text up on each call, so the built-in one is back as soon as the module is
  // gone.
  EXPECT_EQ(LoadStr(SBytes), L"bytes");
  // A language without a module leaves the built-in texts.
  EXPECT_EQ(LoadLanguageModule(Program(), L"XYZ"), L"");
  // Entries are tried in order, without their outer blanks. The empty one and XYZ lead to no
  // module, so DEU is taken.
  EXPECT_EQ(LoadLanguageModule(Program(), L" ,XYZ, DEU"), Folder() + L"Langs\\foundation_language_tests.DEU");
}

TEST_F(LanguageTest, EnvironmentOverrideLooksBesideTheProgram) {
  WriteText(Folder() + L"Settings\\KovLanguageTest.lang", "DEU");
  SetEnvironmentVariableW(kOverrideVariable, L"  DEU \t");
  EXPECT_EQ(GetLanguageList(Program(), true), L"DEU");
  // The stored choice is DEU as well, so the folder tells the two ways apart: the override takes
  // the module beside the program instead of the one in "Langs", and that module has a different
  // text.
  EXPECT_EQ(LoadLanguageModule(Program(), GetLanguageList(Program(), true)), Folder() + L"foundation_language_tests.DEU");
  EXPECT_EQ(LoadStr(SBytes), L"Bytes (daneben)");
  UnloadLanguageModule();
  SetEnvironmentVariableW(kOverrideVariable, L"");  // set but empty: the default lookup beside the program
  // The list is empty although a choice is stored: a variable that is set hides the stored one,
  // even without a value.
  EXPECT_EQ(GetLanguageList(Program(), true), L"");
  EXPECT_EQ(FindLanguageModule(Program(), L""), L"");
}

TEST_F(LanguageTest, InstalledCopyJoinsUserAndAllUsersChoices) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  const String location = Folder();
  // The size is in bytes and includes the closing NUL, hence size plus one, times two.
  RegSetValueExW(h, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                 static_cast<DWORD>((location.size() + 1) * 2));
  RegCloseKey(h);
  // The rest makes sense just for a copy that counts as installed, so the test ends here
  // otherwise.
  ASSERT_TRUE(XmStartup::IsInstalledCopy());
  EXPECT_EQ(LanguageSettingsFile(), AppData(CSIDL_APPDATA));
  WriteText(Folder() + L"Settings\\KovLanguageTest.lang", "XXX");  // not looked at when installed
  WriteText(AppData(CSIDL_APPDATA), "DEU");
  WriteText(AppData(CSIDL_COMMON_APPDATA), "FRA");
  // The user's own choice comes first and so has priority when modules are tried in order. The
  // trailing comma in the next case adds no empty entry.
  EXPECT_EQ(ReadStoredLanguages(), L"DEU,FRA");
  WriteText(AppData(CSIDL_APPDATA), "DEU,");
  EXPECT_EQ(ReadStoredLanguages(), L"DEU,FRA");
  DeleteFileW(AppData(CSIDL_APPDATA).c_str());
  EXPECT_EQ(ReadStoredLanguages(), L"FRA");
}

TEST(XmLanguageNames, AbbreviationsAndBaseName) {
  EXPECT_EQ(LanguageAbbreviation(0x0409), L"ENU");
  EXPECT_EQ(LanguageAbbreviation(0x0407), L"DEU");
  // 0x0007 is German without a country. Such a neutral language has two letters, a specific one
  // three.
  EXPECT_EQ(LanguageAbbreviation(0x0007), L"DE");
  EXPECT_EQ(GetLanguageFileBaseName(L"C:\\Prog\\Kov.exe"), L"C:\\Prog\\Langs\\Kov");
  EXPECT_EQ(GetLanguageFileBaseName(L"C:\\Prog\\Kov"), L"C:\\Prog\\Langs\\Kov");
  EXPECT_EQ(GetLanguageFileBaseName(L"C:\\Prog\\"), L"");
  TLangNameAndIDArray list = {{0x0407, L"German"}, {0x0409, L"English"}};
  // Depends on the machine: the user's language has to be English. The next line shows the
  // fallback to a language from the list.
  EXPECT_EQ(FindPreferredLanguage(list), 0x0409);  // the user's language (English here)
  EXPECT_EQ(FindPreferredLanguage({{0x0407, L"German"}}), 0x0407);
}

TEST(XmLanguageNames, AvailableLanguagesOfThisProgram) {
  // The built-in English and the specific German of the module in "Langs";
  // no neutral German, since there is no two-letter module.
  auto languages = GetAvailableLanguages();
  std::vector<uint16_t> ids;
  for (const auto& l : languages) ids.push_back(l.ID);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 0x0409), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), 0x0407), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 0x0007), ids.end());
  EXPECT_EQ(languages.size(), 2u);
  EXPECT_TRUE(std::is_sorted(languages.begin(), languages.end(), [](const auto& a, const auto& b) {
    return lstrcmpW(a.Name.c_str(), b.Name.c_str()) < 0;
  }));
}

// Drives the real dialog from a second thread.
struct DialogDriver {
  // The values are written by the driver thread and read by the test thread. A -1 means that the
  // dialog was never reached.
  std::atomic<int> count{-1}, selection{-1};
  std::atomic<bool> found{false};
  std::thread thread;
  DialogDriver(int choose, WORD button) {
    thread = std::thread([this, choose, button] {
      const DWORD end = GetTickCount() + 20000;
      HWND dlg = nullptr;
      while (!dlg && GetTickCount() < end) {
        // #32770 is the window class of system dialogs. The search covers all processes, so it
        // also finds the dialog of a program that Run has started.
        dlg = FindWindowW(L"#32770", L"Choose language for KovLanguageTest");
        if (!dlg) Sleep(20);  // polling another thread's window; the test thread pumps the dialog
      }
      // After 20 seconds the driver gives up and found stays false.
      if (!dlg) return;
      found = true;
      // These calls wait for the dialog's answer, so both values are read before the selection is
      // changed below.
      count = static_cast<int>(SendDlgItemMessageW(dlg, 1000, CB_GETCOUNT, 0, 0));
      selection = static_cast<int>(SendDlgItemMessageW(dlg, 1000, CB_GETCURSEL, 0, 0));
      // CB_SETCURSEL sends the dialog no notification of a changed selection, so the dialog has to
      // read the box when OK arrives.
      SendDlgItemMessageW(dlg, 1000, CB_SETCURSEL, static_cast<WPARAM>(choose), 0);
      PostMessageW(dlg, WM_COMMAND, button, 0);
    });
  }
  // Joining a thread twice throws, and in a destructor that ends the program. A test that joins
  // earlier therefore has to put a new thread in its place.
  ~DialogDriver() { thread.join(); }
};

TEST(XmLanguageDialog, ChoosesFromTheListAndCancels) {
  TLangNameAndIDArray list = {{0x0409, L"English"}, {0x0407, L"German"}};
  {
    uint16_t id = 0x0407;
    // The driver has to exist before the dialog opens, because the call below blocks until a
    // button is pressed.
    DialogDriver driver(0, IDOK);
    EXPECT_TRUE(ShowLanguageChoiceDialog(list, id));
    // Once the thread has ended, its values are final and can be checked.
    driver.thread.join();
    driver.thread = std::thread([] {});
    EXPECT_TRUE(driver.found);
    EXPECT_EQ(driver.count, 2);
    EXPECT_EQ(driver.selection, 1);  // the preselected language
    EXPECT_EQ(id, 0x0409);
  }
  {
    uint16_t id = 0x0407;
    DialogDriver driver(0, IDCANCEL);
    EXPECT_FALSE(ShowLanguageChoiceDialog(list, id));
    // The driver had already selected English, yet cancelling leaves the passed language as it
    // was.
    EXPECT_EQ(id, 0x0407);
  }
}

// ---------------------------------------------------------------------------
// Start-ups of a copy of this program in a folder of its own.

class StartupTest : public ::testing::Test {
 protected:
  // The program looks for "Settings" and "Langs" in its own folder, so a copy in a new folder
  // starts without a stored choice or modules. The settings file keeps its fixed name, whereas
  // modules are named after the copied program.
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    dir = String(tmp) + L"kovlang" + IntToStr(GetCurrentProcessId()) + L"_" + IntToStr(++counter) + L"\\";
    XmStartup::CreateFolderPath(dir);
    copy = dir + L"langcopy.exe";
    ASSERT_TRUE(CopyFileW(Program().c_str(), copy.c_str(), FALSE));
    lang = dir + L"Settings\\KovLanguageTest.lang";
    out = dir + L"out.txt";
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a file still in use cannot break the
    // cleanup.
    std::filesystem::remove_all(std::filesystem::path(dir), ec);
  }
  // Runs the copy to its end and returns its exit code, 0xBAD if it did not start or 0xDEAD if it
  // took longer than a minute. That limit is well above the 20 seconds a dialog driver may search.
  DWORD Run(const String& args) {
    String cmd = L"\"" + copy + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return 0xBAD;
    CloseHandle(pi.hThread);
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    return code;
  }
  static inline int counter = 0;
  String dir, copy, lang, out;
};

TEST_F(StartupTest, FirstRunStoresTheOnlyLanguageWithoutAsking) {
  ASSERT_EQ(Run(L"--startup \"" + out + L"\""), 0u);
  EXPECT_EQ(ReadAll(lang), "ENU");
  // Nothing follows the bar because no module was loaded.
  EXPECT_EQ(ReadAll(out), "bytes|");
}

TEST_F(StartupTest, StoredChoiceSelectsTheModule) {
  WriteText(lang, "DEU");
  XmStartup::CreateFolderPath(dir + L"Langs");
  // The module is renamed to match the copy, since the lookup uses the name of the program file.
  ASSERT_TRUE(CopyFileW((Folder() + L"Langs\\foundation_language_tests.DEU").c_str(), (dir + L"Langs\\langcopy.DEU").c_str(), FALSE));
  ASSERT_EQ(Run(L"--startup \"" + out + L"\""), 0u);
  std::string text = ReadAll(out);
  EXPECT_EQ(text.substr(0, text.find('|')), "Bytes (Modul)");
  EXPECT_NE(text.find("Langs\\langcopy.DEU"), std::string::npos) << text;
}

TEST_F(StartupTest, ChooseLangSwitchIsCaseSensitive) {
  WriteText(lang, "XXX");
  // The other spelling is not taken for the switch, so this is a normal start-up. XXX has no
  // module, and the built-in text is used.
  ASSERT_EQ(Run(L"--startup \"" + out + L"\" /ChooseLang"), 0u);
  EXPECT_EQ(ReadAll(lang), "XXX");
  EXPECT_EQ(ReadAll(out), "bytes|");
  // Without this, the file from the run above would hide whether the next run writes one.
  DeleteFileW(out.c_str());
  // There is just one language here, so it is stored without a dialog and replaces XXX.
  ASSERT_EQ(Run(L"/chooselang"), 0u);
  EXPECT_EQ(ReadAll(lang), "ENU");
  EXPECT_EQ(GetFileAttributesW(out.c_str()), INVALID_FILE_ATTRIBUTES);  // the choice run does only the choice
}

// The first run finds no stored choice and two languages: the copy it
// starts with "/chooselang" shows the dialog.
TEST_F(StartupTest, FirstRunAsksWhenThereIsAChoice) {
  XmStartup::CreateFolderPath(dir + L"Langs");
  ASSERT_TRUE(CopyFileW((Folder() + L"Langs\\foundation_language_tests.DEU").c_str(), (dir + L"Langs\\langcopy.DEU").c_str(), FALSE));
  {
    // Created before Run, which blocks until the program ends, and the program in turn waits for
    // the dialog.
    DialogDriver driver(1, IDOK);  // English, German: take German
    ASSERT_EQ(Run(L"--startup \"" + out + L"\""), 0u);
    driver.thread.join();
    driver.thread = std::thread([] {});
    EXPECT_TRUE(driver.found);
    EXPECT_EQ(driver.count, 2);
    EXPECT_EQ(driver.selection, 0);  // the user's own language is preselected
  }
  EXPECT_EQ(ReadAll(lang), "DEU");
  std::string text = ReadAll(out);
  EXPECT_EQ(text.substr(0, text.find('|')), "Bytes (Modul)");
}

TEST_F(StartupTest, CancelledChoiceLetsTheFirstRunGoOn) {
  XmStartup::CreateFolderPath(dir + L"Langs");
  ASSERT_TRUE(CopyFileW((Folder() + L"Langs\\foundation_language_tests.DEU").c_str(), (dir + L"Langs\\langcopy.DEU").c_str(), FALSE));
  {
    DialogDriver driver(1, IDCANCEL);
    ASSERT_EQ(Run(L"--startup \"" + out + L"\""), 0u);
  }
  // Cancelling stores nothing, so the settings file is still missing.
  EXPECT_EQ(GetFileAttributesW(lang.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadAll(out), "bytes|");  // no language: the default lookup finds nothing here
}

}  // namespace

// This program plays two parts: it runs the tests, and its copies, started by StartupTest, act as
// the program under test. The switches are therefore looked at before the test framework starts;
// otherwise a copy would run the whole test suite again.
int main(int argc, char** argv) {
  int wargc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  String out;
  bool startup = false;
  for (int i = 1; i < wargc; ++i)
    if (std::wstring_view(wargv[i]) == L"--startup" && i + 1 < wargc) {
      startup = true;
      out = wargv[i + 1];
    }
  LocalFree(wargv);
  if (startup || HasChooseLangSwitch()) {
    // What Kov's entry does first.
    int code = 0;
    // A false result means that this process is finished, as after a choice run, so nothing is
    // written to the output file.
    if (!InitializeStartup(code)) return code;
    String module = LoadedLanguageModule();
    // Text and module path are separated by a bar, where StartupTest splits them. This has to
    // follow InitializeStartup, which loads the module that LoadStr reads from.
    std::ofstream(out.c_str(), std::ios::binary) << StringToUtf8(LoadStr(SBytes) + L"|" + module);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
