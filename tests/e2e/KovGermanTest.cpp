// Kov in German: the language choice of a first start offers English and
// German once Langs\Kov.DEU lies beside the program; after choosing German
// the menus, the status bar and the options dialog read in German.
#include "AccessibleItems.h"
#include "KovDriver.h"
#include "PortableCopy.h"

#include <algorithm>

namespace {

using namespace e2e;

class KovGerman : public KovAccessibleSession {
 protected:
  void SetUp() override {
    KovAccessibleSession::SetUp();
    CreateDirectoryW(LangsFolder().c_str(), nullptr);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    String dir(self);
    dir.resize(dir.find_last_of(L'\\') + 1);
    ASSERT_TRUE(CopyFileW((dir + L"Langs\\Kov.DEU").c_str(), (LangsFolder() + L"\\Kov.DEU").c_str(), FALSE))
        << "the build made no Langs\\Kov.DEU";
    // Without the override the program asks the language files.
    SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", nullptr);
  }
  void TearDown() override {
    DeleteFileW((LangsFolder() + L"\\Kov.DEU").c_str());
    RemoveDirectoryW(LangsFolder().c_str());
    DeleteFileW((SettingsFolder() + L"\\Kov.lang").c_str());
    SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
    KovAccessibleSession::TearDown();
  }
  String LangsFolder() const { return folder_ + L"Langs"; }
  // German chosen in the dialog of a "/chooselang" run.
  void ChooseGerman() {
    Start(L"/chooselang");
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      dialog = TopWindowOf(pid_, [](HWND w, const String& cls) { return cls == L"#32770" && IsWindowVisible(w); });
      return dialog != nullptr;
    }, 60000)) << "no language choice appeared";
    HWND combo = GetDlgItem(dialog, 1000);
    const auto names = ItemTexts(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
    ASSERT_EQ(names.size(), 2u);
    int german = -1, english = -1;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].find(L"German") != String::npos || names[i].find(L"Deutsch") != String::npos) german = int(i);
      if (names[i].find(L"English") != String::npos || names[i].find(L"Englisch") != String::npos) english = int(i);
    }
    ASSERT_GE(german, 0) << StringToUtf8(names[0]) << " / " << StringToUtf8(names[1]);
    ASSERT_GE(english, 0) << StringToUtf8(names[0]) << " / " << StringToUtf8(names[1]);
    SendMessageW(combo, CB_SETCURSEL, german, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ExpectEndWithExitCode0();
    EXPECT_EQ(ReadAll(SettingsFolder() + L"\\Kov.lang"), "DEU");
  }
  static std::vector<String> Names(const std::vector<TAccMenuLine>& lines) {
    std::vector<String> names;
    for (const TAccMenuLine& l : lines) names.push_back(l.Name);
    return names;
  }
};

TEST_F(KovGerman, ChosenAtTheFirstStartTheProgramSpeaksGerman) {
  ASSERT_NO_FATAL_FAILURE(ChooseGerman());
  WriteBytes(File(L"a.bin"), Kilobyte());
  Start(L"a.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find(L"a.bin") != String::npos; }));
  BringToFront(main);

  HWND menuBar = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (menuBar = ChildWindow(main, L"", L"Menü")) != nullptr; }))
      << "no menu bar named in German";
  const std::vector<String> english = {L"File", L"Edit", L"Search", L"View", L"Analysis", L"Tools", L"Window", L"Help"};
  // The bar begins with the maximized document's system menu, then the menus.
  std::vector<String> menus = Names(AccessibleMenuLines(menuBar));
  const auto first = std::find(menus.begin(), menus.end(), L"Datei");
  ASSERT_NE(first, menus.end()) << "no menu \"Datei\"";
  const size_t fileMenu = static_cast<size_t>(first - menus.begin());
  menus.erase(menus.begin(), first);
  ASSERT_GE(menus.size(), english.size());
  EXPECT_EQ(menus[1], L"Bearbeiten");
  EXPECT_EQ(menus[2], L"Suchen");
  EXPECT_EQ(menus[3], L"Ansicht");
  for (size_t i = 0; i < english.size(); ++i) EXPECT_NE(menus[i], english[i]);

  // The File menu opened: its commands in German (every menu caption of
  // the layout is checked against English in app_language_tests).
  AccessibleDefaultAction(menuBar, fileMenu);
  HWND popup = VisiblePopupMenu(pid_);
  ASSERT_NE(popup, nullptr);
  std::vector<String> file;
  WaitUntil([&] { return !(file = Names(AccessibleMenuLines(popup))).empty(); });
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[0].substr(0, 3), L"Neu");
  EXPECT_EQ(file[1].substr(0, 9), L"\u00D6ffnen...");
  SaveScreenshot(L"german-file-menu");
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  WaitUntil([&] { return !IsWindowVisible(popup); });

  // The status bar's mode.
  ClickIntoEdit(main);
  EXPECT_TRUE(StatusBecomes(main, L"\u00DCberschreiben"));

  // The options dialog.
  Command(main, TCommand::ExtrasOptions1);
  HWND options = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    options = TopWindowOf(pid_, [](HWND w, const String&) { return TitleOf(w) == L"Optionen" && IsWindowVisible(w); });
    return options != nullptr;
  })) << "no options dialog titled in German";
  HWND cancel = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (cancel = ChildWindow(options, L"", L"Abbrechen")) != nullptr; }));
  // The dialog's pages are drawn late under Wine: the picture waits until
  // the screen settles.
  LookAt(L"german-options", {options});
  PostMessageW(options, WM_CLOSE, 0, 0);
  WaitUntil([&] { return !IsWindowVisible(options); });

  // "Customize..." in German.
  Command(main, TCommand::ToolbarsCustomize1);
  HWND customize = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    customize = TopWindowOf(
        pid_, [](HWND w, const String&) { return TitleOf(w) == L"Symbolleisten anpassen" && IsWindowVisible(w); });
    return customize != nullptr;
  })) << "no customize dialog titled in German";
  EXPECT_NE(ChildWindow(customize, L"", L"&Trennlinie einf\u00FCgen"), nullptr);
  LookAt(L"german-customize", {customize});
  PostMessageW(customize, WM_CLOSE, 0, 0);
  WaitUntil([&] { return !IsWindowVisible(customize); });
  CloseAndExpectExitCode0(main);
}

}  // namespace
