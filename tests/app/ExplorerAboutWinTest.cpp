// The Explorer entries in a redirected HKEY_CLASSES_ROOT, the update dialog
// against a local HTTP server and the about window with its matrix.
#include "foundation/TinyHttpServer.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include <shellapi.h>

#include "EditDialogsTestFixture.h"
#include "app/AboutWindow.h"
#include "app/EditDialogControls.h"
#include "app/ExplorerEntries.h"
#include "app/Options.h"
#include "app/ShellOpen.h"
#include "app/UpdateChecker.h"
#include "foundation/XmApplication.h"
#include "gui/GuiTestUtil.h"
#include "themes/TBTStartup.h"
#include "themes/TBTThemes.h"

namespace {

using namespace editdialogstest;
using namespace httptest;


// ----- Explorer entries ----------------------------------------------------------

const wchar_t kProgram[] = L"C:\\Program Files\\Kov\\Kov.exe";

// HKEY_CLASSES_ROOT of this process redirected to a scratch key of the
// user's hive, so the tests neither need nor touch the real one.
class ExplorerEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that overlap from sharing a key. The child process started by
    // the options test is given this same path.
    root_ = L"Software\\KovTests\\Classes" + IntToStr(static_cast<int>(GetCurrentProcessId()));
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, root_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    // The redirection holds for this process only. It has to be in place before any entry is read
    // or written, or the calls would reach the real classes root.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, key_), ERROR_SUCCESS);
    // A fixed program path makes the expected command texts independent of where the test program
    // lies.
    SetExplorerProgramPath(kProgram);
    SetExplorerChangeNotifier([this] { ++notifications_; });
  }
  void TearDown() override {
    // The predefined key is given back before its replacement is closed and deleted, so
    // HKEY_CLASSES_ROOT does not stay bound to a dead key.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    SetExplorerProgramPath(L"");
    // The notifier holds a pointer to this fixture and must be gone before the fixture is.
    SetExplorerChangeNotifier(nullptr);
  }
  bool Exists(const wchar_t* sub) {
    HKEY k;
    if (RegOpenKeyExW(key_, sub, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }
  String Default(const wchar_t* sub) {
    wchar_t text[512] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(key_, sub, nullptr, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"<none>";
    return text;
  }
  // The 64-bit result leaves room for -1 as "no value", which no 32-bit flag word can equal. Any
  // registry type is read, so that a wrong one shows up in the type check instead of looking like
  // a missing value.
  int64_t EditFlags() {
    uint32_t v = 0;
    DWORD size = sizeof v, type = 0;
    if (RegGetValueW(key_, L"*", L"EditFlags", RRF_RT_ANY, &type, &v, &size) != ERROR_SUCCESS) return -1;
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    return v;
  }
  void SetDefault(const wchar_t* sub, const String& text) {
    // The size is in bytes and includes the terminating null: two bytes per character. Missing
    // keys on the path are created by the same call.
    ASSERT_EQ(RegSetKeyValueW(key_, sub, nullptr, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  // Gives the key's last write time as one 64-bit number, or 0 when the key does not exist. The
  // time belongs to this key and not to the keys deeper below it, so a caller has to ask for each
  // key on a path.
  uint64_t LastWrite(const wchar_t* sub) {
    HKEY k;
    if (RegOpenKeyExW(key_, sub, 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
    FILETIME t{};
    RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &t);
    RegCloseKey(k);
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  }
  String root_;
  HKEY key_ = nullptr;
  int notifications_ = 0;
};

TEST_F(ExplorerEntries, WritesAndRemovesEachEntryKeepingEditFlags) {
  EXPECT_FALSE(HasExplorerOpenEntry());
  SetExplorerContextMenu(true, true);
  // One call writes two entries but notifies once; the count follows calls that changed something,
  // not entries.
  EXPECT_EQ(notifications_, 1);
  EXPECT_EQ(EditFlags(), 2);
  EXPECT_EQ(Default(L"*\\shell\\Kov"), L"Open with &Kov");
  EXPECT_EQ(Default(L"*\\shell\\Kov\\command"), L"\"C:\\Program Files\\Kov\\Kov.exe\" \"%1\"");
  EXPECT_EQ(Default(L"*\\shell\\KovReadonly"), L"Open with K&ov (readonly)");
  EXPECT_EQ(Default(L"*\\shell\\KovReadonly\\command"), L"\"C:\\Program Files\\Kov\\Kov.exe\" /readonly \"%1\"");
  EXPECT_TRUE(HasExplorerOpenEntry());
  EXPECT_TRUE(HasExplorerOpenReadOnlyEntry());

  SetExplorerContextMenu(false, true);
  EXPECT_EQ(notifications_, 2);
  // Turning an entry off removes its key with the command below it, while the other entry stays as
  // it was.
  EXPECT_FALSE(Exists(L"*\\shell\\Kov"));
  EXPECT_TRUE(Exists(L"*\\shell\\KovReadonly\\command"));
  SetExplorerContextMenu(false, false);
  EXPECT_FALSE(Exists(L"*\\shell\\KovReadonly"));
  EXPECT_EQ(EditFlags(), 2);  // kept on removal
  EXPECT_EQ(notifications_, 3);
}

TEST_F(ExplorerEntries, EditFlagsKeepOtherBits) {
  uint32_t one = 1;
  ASSERT_EQ(RegSetKeyValueW(key_, L"*", L"EditFlags", REG_BINARY, &one, sizeof one), ERROR_SUCCESS);
  SetExplorerContextMenu(false, true);
  // The needed bit is added to what is there: 1 | 2 = 3. The value also has to stay REG_BINARY,
  // which EditFlags() checks.
  EXPECT_EQ(EditFlags(), 3);
  EXPECT_FALSE(Exists(L"*\\shell\\Kov"));
}

TEST_F(ExplorerEntries, AnotherProgramsEntryCountsAsAbsentAndIsOverwritten) {
  // An entry counts as present only if its command is exactly the one this program would write.
  // The first names another folder, the second differs from the expected text in letter case
  // alone.
  SetDefault(L"*\\shell\\Kov\\command", L"\"C:\\Other\\Kov.exe\" \"%1\"");
  SetDefault(L"*\\shell\\KovReadonly\\command", L"\"c:\\program files\\kov\\kov.exe\" /readonly \"%1\"");
  EXPECT_FALSE(HasExplorerOpenEntry());
  EXPECT_FALSE(HasExplorerOpenReadOnlyEntry());  // the path is compared with its letter case
  SetExplorerContextMenu(true, false);
  EXPECT_EQ(Default(L"*\\shell\\Kov\\command"), L"\"C:\\Program Files\\Kov\\Kov.exe\" \"%1\"");
  // Absent already counts as off: the foreign read-only entry is left alone.
  EXPECT_TRUE(Exists(L"*\\shell\\KovReadonly\\command"));
  EXPECT_EQ(notifications_, 1);
}

TEST_F(ExplorerEntries, AskingForThePresentStateWritesNothing) {
  SetExplorerContextMenu(false, false);
  EXPECT_EQ(notifications_, 0);
  // Not even the key that holds EditFlags is created when both entries are already off.
  EXPECT_FALSE(Exists(L"*"));
  SetExplorerContextMenu(true, true);
  const wchar_t* keys[] = {L"*", L"*\\shell\\Kov", L"*\\shell\\Kov\\command", L"*\\shell\\KovReadonly\\command"};
  std::vector<uint64_t> before;
  // The times are taken after the first call, so only the second, identical call could move them.
  for (const wchar_t* k : keys) before.push_back(LastWrite(k));
  SetExplorerContextMenu(true, true);
  EXPECT_EQ(notifications_, 1);
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(LastWrite(keys[i]), before[i]) << keys[i];
}

TEST_F(ExplorerEntries, AdminCommandExitCodes) {
  // 77 is a value the command does not produce. Finding it unchanged shows that parameters which
  // are not the command leave the exit code alone.
  int32_t exitCode = 77;
  EXPECT_FALSE(RunAdminCommand({L"file.bin", L"/setexplorercontextmenu"}, exitCode));
  EXPECT_FALSE(RunAdminCommand({}, exitCode));
  EXPECT_EQ(exitCode, 77);
  EXPECT_TRUE(RunAdminCommand({L"/setexplorercontextmenu", L"True", L"False"}, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(HasExplorerOpenEntry());
  EXPECT_FALSE(HasExplorerOpenReadOnlyEntry());

  // A registry that refuses writing: the classes root deleted under its handle.
  HKEY gone = nullptr;
  // The name is a sibling of the scratch key, not a key below it, so deleting it leaves root_
  // intact.
  const String goneKey = root_ + L"Gone";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, goneKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &gone, nullptr),
            ERROR_SUCCESS);
  // The handle stays open while its key is deleted. Windows then refuses operations through it,
  // which gives a write error without changing access rights.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, goneKey.c_str()), ERROR_SUCCESS);
  ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, gone), ERROR_SUCCESS);
  // True only says that the command was recognised. The failure is reported through exit code 1,
  // whereas the direct call below throws.
  EXPECT_TRUE(RunAdminCommand({L"/setexplorercontextmenu", L"True", L"True"}, exitCode));
  EXPECT_EQ(exitCode, 1);
  EXPECT_THROW(SetExplorerContextMenu(true, true), EOSError);
  // The working key is put back before the dead handle is closed; the last check and TearDown both
  // rely on it.
  RegOverridePredefKey(HKEY_CLASSES_ROOT, key_);
  RegCloseKey(gone);
  EXPECT_FALSE(HasExplorerOpenReadOnlyEntry());
}

// ----- Update check --------------------------------------------------------------

class UpdateDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The suite derived from this fixture runs this function too, so the application may already
    // exist and must not be initialised twice.
    if (!TXmApplication::Initialized()) TXmApplication::Initialize(L"{5B0AF1E2-6C1D-4E55-9C8A-0C3C2B4E7A11}", rkFinal);
  }
  void SetUp() override {
    // Addresses are recorded in the order in which they are opened, and nothing is started on the
    // desktop.
    SetShellOpenHandler([this](const String& a) { opened_.push_back(a); });
  }
  void TearDown() override {
    // The dialog goes first, while the handler and the server it may still use exist. Closing does
    // not destroy it at once, hence the wait until no instance is left.
    if (TFormUpdateChecker* f = DialogInstance<TFormUpdateChecker>()) {
      f->Close();
      EXPECT_TRUE(WaitFor([] { return DialogInstance<TFormUpdateChecker>() == nullptr; }));
    }
    SetShellOpenHandler(nullptr);
    SetUpdateBaseAddress(L"");
    server_.reset();
  }
  // Serves the two version files (empty text: 404) and runs the check.
  TFormUpdateChecker* Check(const std::string& stable, const std::string& beta) {
    auto file = [](const std::string& text) {
      return text.empty() ? Response("404 Not Found", "") : Response("200 OK", text);
    };
    server_ = std::make_unique<TinyHttpServer>(std::map<std::string, TinyHttpServer::Pieces>{
        {"/updates/KovStableVersionInfo.enu", {file(stable)}}, {"/updates/KovBetaVersionInfo.enu", {file(beta)}}});
    // The address is known only once the server exists, and it has to be set before Run() starts
    // the check.
    SetUpdateBaseAddress(server_->Url(""));
    return Run();
  }
  TFormUpdateChecker* Run() {
    FindUpdates();
    TFormUpdateChecker* f = DialogInstance<TFormUpdateChecker>();
    // The check goes on after FindUpdates returns. It has ended when the version panel or the
    // error memo shows, or when the status text is no longer the loading one; the tests then look
    // at which of these happened.
    EXPECT_TRUE(WaitFor([f] { return f->PanelVersion->Visible() || f->MemoError->Visible() ||
                                     f->LabelStatus->Caption() != L"Loading version information..."; },
                        15000));
    Settle();
    return f;
  }
  // The paragraphs of the change list with their bullet indents.
  static std::vector<std::pair<String, int>> Paragraphs(TXmRichEdit* edit) {
    std::vector<std::pair<String, int>> result;
    String text = edit->GetText();
    // Two positions run side by side because the control counts a paragraph break as one character
    // while its text may hold CR LF. For "ab\r\ncd" the second paragraph is at pos 3 but at start
    // 4.
    LONG pos = 0;
    size_t start = 0;
    for (;;) {
      size_t end = text.find_first_of(L"\r\n", start);
      String line = text.substr(start, end == String::npos ? String::npos : end - start);
      // EM_GETPARAFORMAT reports the paragraph of the selection, so an empty selection is first
      // placed at the start of each one.
      SendMessageW(edit->Handle(), EM_SETSEL, pos, pos);
      PARAFORMAT2 pf{};
      pf.cbSize = sizeof pf;
      SendMessageW(edit->Handle(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
      // The indent is in twips, 15 to a pixel at 96 dpi, so 180 twips give 12. A paragraph without
      // a bullet counts as 0 whatever its indent.
      result.emplace_back(line, pf.wNumbering == PFN_BULLET ? pf.dxStartIndent / 15 : 0);
      if (end == String::npos) break;
      pos += static_cast<LONG>(line.size()) + 1;
      start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
    return result;
  }
  std::unique_ptr<TinyHttpServer> server_;
  std::vector<String> opened_;
};

// Four header lines, an empty line and five changes: one for each marker, one whose marker lacks
// the blank, and a plain one with an address. The extra blanks around "Within one sector" have to
// disappear in the dialog.
const char kChanges[] =
    "1.0.0.1\r\nKov\r\n2026-12-12\r\nhttps://example.org/kov-1.0.0.1.zip\r\n\r\n"
    "* Faster search\r\no  Within one sector \r\n- even in images\r\n*plain\r\nSee https://example.org/news\r\n";

TEST_F(UpdateDialog, NewerVersionShowsChangesAndDownloads) {
  TFormUpdateChecker* f = Check(kChanges, "1.0.0.2\r\n");  // a newer beta: not taken unless asked for
  ASSERT_TRUE(f->PanelVersion->Visible()) << f->MemoError->GetText();
  EXPECT_TRUE(f->UpdateAvailable());
  EXPECT_TRUE(f->LabelUpdateAvailable->Visible());
  EXPECT_EQ(f->LabelInstalledVersion->Caption(), L"1.0.0.0");
  EXPECT_EQ(f->LabelCurrentVersion->Caption(), L"1.0.0.1");
  const std::vector<std::pair<String, int>> expected = {{L"Faster search", 3},
                                                        {L"Within one sector", 12},
                                                        {L"even in images", 21},
                                                        {L"*plain", 0},
                                                        {L"See https://example.org/news", 0}};
  EXPECT_EQ(Paragraphs(f->RichEditChanges), expected);
  SaveScreenshot(f->Handle(), L"update-dialog");
  ASSERT_TRUE(f->ButtonDownload->Enabled());
  f->ButtonDownload->Click();
  // The click on a link is raised by calling the handler directly. The web address is passed on,
  // the file address after it is dropped, so only two entries are recorded.
  f->RichEditChanges->OnURLClick(f->RichEditChanges, L"https://example.org/news");
  f->RichEditChanges->OnURLClick(f->RichEditChanges, L"file:///C:/x.exe");
  EXPECT_EQ(opened_, (std::vector<String>{L"https://example.org/kov-1.0.0.1.zip", L"https://example.org/news"}));
}

// The file carries a usable address and a change, yet neither is offered: with equal versions the
// change list holds only the message and the button stays disabled.
TEST_F(UpdateDialog, SameVersionHasNothingToDownload) {
  TFormUpdateChecker* f = Check("1.0.0.0\r\na\r\nb\r\nhttps://example.org/x.zip\r\n\r\n* old\r\n", "1.0.0.0\r\n");
  ASSERT_TRUE(f->PanelVersion->Visible());
  EXPECT_FALSE(f->LabelUpdateAvailable->Visible());
  EXPECT_EQ(f->RichEditChanges->GetText(), L"No new version available!");
  EXPECT_FALSE(f->ButtonDownload->Enabled());
}

TEST_F(UpdateDialog, FailuresShowTheErrorText) {
  struct Case {
    std::string Stable, Beta;
    const wchar_t* Message;  // part of the error memo
  };
  const Case cases[] = {
      {"<html>oops</html>", "1.0.0.0\r\n", L"\"<html>oops</html>\" is not a version of four numbers."},
      {"", "1.0.0.5\r\n", L"could not be found."},
      // Both files are downloaded: a missing beta file is an error too.
      {kChanges, "", L"could not be found."},
  };
  for (const Case& c : cases) {
    TFormUpdateChecker* f = Check(c.Stable, c.Beta);
    EXPECT_EQ(f->LabelStatus->Caption(), L"An error occurred while loading the version information!");
    EXPECT_TRUE(f->PanelRetrieval->Visible());
    EXPECT_FALSE(f->PanelVersion->Visible());
    EXPECT_NE(f->MemoError->GetText().find(c.Message), String::npos) << f->MemoError->GetText();
    // The message has to end with its full stop; a line break left behind it would fail here.
    EXPECT_EQ(f->MemoError->GetText().back(), L'.');
    EXPECT_FALSE(f->ButtonDownload->Enabled());
    f->Close();
    // The next round finds its dialog through DialogInstance, so the old one has to be gone first
    // or its results would be read again.
    ASSERT_TRUE(WaitFor([] { return DialogInstance<TFormUpdateChecker>() == nullptr; }));
  }
  // No server set for the build.
  SetUpdateBaseAddress(L"");
  // Run() is called directly because Check() would start a server and set its address.
  TFormUpdateChecker* f = Run();
  EXPECT_EQ(f->LabelStatus->Caption(), L"An error occurred while loading the version information!");
  EXPECT_EQ(f->MemoError->GetText(), L"No update server is set for this build of the program.");
}

TEST_F(UpdateDialog, ALocalProgramFromTheServerNeverOpens) {
  TFormUpdateChecker* f =
      Check("1.0.0.1\r\na\r\nb\r\nfile:///C:/windows/notepad.exe\r\n\r\n* see file:///C:/x.exe\r\n", "1.0.0.0\r\n");
  ASSERT_TRUE(f->UpdateAvailable());
  EXPECT_FALSE(f->ButtonDownload->Enabled());
  // The click is tried although the button is disabled, and the link handler is called as well, so
  // both ways of opening an address are covered.
  f->ButtonDownload->Click();
  f->RichEditChanges->OnURLClick(f->RichEditChanges, L"file:///C:/x.exe");
  EXPECT_TRUE(opened_.empty());
}

// ----- About window --------------------------------------------------------------

class AboutWindow : public UpdateDialog {};

TEST_F(AboutWindow, VersionAndSizes) {
  struct Case {
    bool Credits, Extension;
    int Width, Height;
  };
  const Case cases[] = {{true, true, 441, 273}, {true, false, 441, 273}, {false, true, 441, 185}, {false, false, 381, 185}};
  for (const Case& c : cases) {
    TXmInfoDialog* dialog = CreateKovInfoDialog(nullptr);
    // Without an extension class the form shows its own logo image; with one, the extension takes
    // its place. The logo check below is therefore the reverse of c.Extension.
    if (!c.Extension) dialog->DlgExtClass = nullptr;
    dialog->Credits = c.Credits ? std::vector<String>{L"Thanks to everyone"} : std::vector<String>{};
    dialog->DonateURL = L"";
    int width = 0, height = 0;
    // The start values of the sizes and of donate are wrong on purpose: if the callback never ran,
    // the checks after Execute would fail.
    bool memo = false, donate = true, logo = false;
    String version;
    // Runs inside Execute, while the form exists, so everything to be checked is copied out here.
    dialog->OnFormCreated = [&](TXmInfoForm* form) {
      width = form->ClientWidth();
      height = form->ClientHeight();
      memo = form->MemoCredits->Visible();
      donate = form->ImageDonate->Visible();
      logo = form->Image3->Visible();
      version = form->LabelVersion->Caption();
      // Posted, not sent: the message waits in the queue until the dialog's message loop runs and
      // then ends it.
      PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    };
    dialog->Execute();
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
    EXPECT_EQ(memo, c.Credits);
    EXPECT_EQ(logo, !c.Extension);
    EXPECT_FALSE(donate);
    EXPECT_EQ(version, L"Version 1.0.0.0 (x86-64)");
    delete dialog;
  }
}

TEST_F(AboutWindow, DonateOpensOnlyAWebAddress) {
  TXmInfoDialog dialog(nullptr);
  dialog.DonateURL = L"";
  Donate(&dialog);
  dialog.DonateURL = L"https://example.org/donate";
  Donate(&dialog);
  dialog.DonateURL = L"C:\\windows\\notepad.exe";
  Donate(&dialog);
  // Of the three calls only the one with the web address is recorded; an empty address and a local
  // path are ignored without an error.
  EXPECT_EQ(opened_, std::vector<String>{L"https://example.org/donate"});
}

TEST_F(AboutWindow, MatrixRainsAroundTheLogo) {
  TXmInfoDialog* dialog = CreateKovInfoDialog(nullptr);
  dialog->Credits = {L"Thanks to everyone who reported a fault", L"https://example.org/credits"};
  dialog->OnFormCreated = [&](TXmInfoForm* form) {
    auto* matrix = dynamic_cast<TKovMatrix*>(form->Extension);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->Width(), 150);
    EXPECT_EQ(matrix->Height(), 150);
    // The matrix keeps a margin of 16 to the right edge: 441 - 16 - 150 = 275.
    EXPECT_EQ(matrix->Left(), 441 - 16 - 150);
    EXPECT_EQ(matrix->Top(), 16);
    // With the timer off only the calls of Step() below advance the picture, and the fixed seed
    // makes every run draw the same one.
    matrix->Timer->SetEnabled(false);
    matrix->SetRandom([e = std::minstd_rand(7)](int range) mutable { return static_cast<int>(e() % range); });
    TBitmap* b = matrix->Buffer();
    auto pixel = [b](int x, int y) {
      // The buffer has three bytes per pixel in the order blue, green, red, so the bytes are
      // swapped for RGB().
      const uint8_t* p = b->ScanLine(y) + x * 3;
      return RGB(p[2], p[1], p[0]);
    };
    // The logo is copied row by row before the first step. A pixel is found again at (y - top) *
    // width + (x - left).
    std::vector<COLORREF> logo;
    RECT lr = matrix->LogoRect();
    for (int y = lr.top; y < lr.bottom; ++y)
      for (int x = lr.left; x < lr.right; ++x) logo.push_back(pixel(x, y));
    for (int i = 0; i < 20; ++i) matrix->Step();
    int glyphPixels = 0, maskPixels = 0, changedMask = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 150; ++x) {
        bool inLogo = x >= lr.left && x < lr.right && y >= lr.top && y < lr.bottom;
        if (matrix->MaskCovers(x, y)) {
          ++maskPixels;
          changedMask += pixel(x, y) != logo[(y - lr.top) * (lr.right - lr.left) + (x - lr.left)];
        } else if (!inLogo && pixel(x, y) != RGB(0, 0, 0)) {
          ++glyphPixels;
        }
      }
    // These two minimums give the last check its meaning: with an empty mask, or with no rain
    // drawn, "no logo pixel changed" would hold for nothing.
    EXPECT_GT(maskPixels, 1000);
    EXPECT_GT(glyphPixels, 200);
    EXPECT_EQ(changedMask, 0);
    matrix->Timer->SetEnabled(true);
    form->Show();
    matrix->Invalidate();
    SaveScreenshot(form->Handle(), L"about-window");
    form->Hide();
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  };
  dialog->Execute();
  delete dialog;
}

// ----- The options dialog's Explorer group ---------------------------------------

// The child copy of this program that the dialog starts finds the classes
// root it is to use here (and, with KOV_TEST_CLASSES_GONE, a deleted one).
const wchar_t kClassesVariable[] = L"KOV_TEST_CLASSES";
// Only the presence of this variable is tested by main; its value does not matter.
const wchar_t kGoneVariable[] = L"KOV_TEST_CLASSES_GONE";

TEST_F(ExplorerEntries, OptionsBoxesShowTheRegistryAndCustomizeChangesIt) {
  SetExplorerProgramPath(L"");  // the child is this program
  // The child inherits the environment of this process, so the variable must be set before the
  // button starts it.
  SetEnvironmentVariableW(kClassesVariable, root_.c_str());
  // The start is the reverse of what the boxes are set to later, so the run has to add one entry
  // and remove the other.
  SetExplorerContextMenu(false, true);
  TBTStartup();
  TFormOptions* f = GetFormOptions(nullptr);  // no main window
  // Each flag starts with the opposite of the value expected at the end, so a script that never
  // ran cannot pass.
  bool shownOpen = true, shownReadOnly = false, afterOpen = false, afterReadOnly = true;
  String failure;
  TScript script;
  // The steps are only stored here; they run while Execute below keeps the dialog open.
  script.Do([&] {
    shownOpen = f->CheckBoxExplorerOpen->Checked();
    shownReadOnly = f->CheckBoxExplorerOpenReadOnly->Checked();
    f->CheckBoxExplorerOpen->SetChecked(true);
    f->CheckBoxExplorerOpenReadOnly->SetChecked(false);
    f->ButtonCustomizeExplorerClick();
    // The child writes to the same key under HKEY_CURRENT_USER that this process uses as its
    // classes root, so its changes can be read here directly.
    afterOpen = HasExplorerOpenEntry();
    afterReadOnly = HasExplorerOpenReadOnlyEntry();
    SetEnvironmentVariableW(kGoneVariable, L"1");
    try {
      f->ButtonCustomizeExplorerClick();
    } catch (const Exception& e) {
      failure = e.Message;
    }
    SetEnvironmentVariableW(kGoneVariable, nullptr);
    // The dialog must accept input again even after a failed run.
    EXPECT_TRUE(f->Enabled());
    f->SetModalResult(mrCancel);
  });
  f->Execute(TFormOptions::pgGeneral, false);
  f->Free();
  SetActiveTheme(L"Default");
  TBTShutdown();
  SetEnvironmentVariableW(kClassesVariable, nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(shownOpen);
  EXPECT_TRUE(shownReadOnly);
  EXPECT_TRUE(afterOpen);
  EXPECT_FALSE(afterReadOnly);
  EXPECT_EQ(failure, L"Failed to set the Windows Explorer context menu");
  EXPECT_TRUE(HasExplorerOpenEntry());  // the failed run changed nothing
}

}  // namespace

// The tests, or the administrative run of the options dialog's child copy.
int main(int argc, char** argv) {
  int count = 0;
  // The wide command line is parsed anew because argv has already been converted to narrow
  // characters.
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  // Skips the program name. The minimum keeps the range valid if the list is empty: 4 arguments
  // give 3 parameters, 0 give none.
  std::vector<String> params(args + std::min(count, 1), args + count);
  LocalFree(args);
  bool open = false, readOnly = false;
  if (ParseExplorerContextMenuCommand(params, open, readOnly)) {
    wchar_t root[512] = {};
    // Without a classes root to use, the child stops before it could touch the real one. Code 3
    // differs from 0 and 1, the results of the command itself.
    if (!GetEnvironmentVariableW(kClassesVariable, root, 512)) return 3;
    HKEY key = nullptr;
    String path = root;
    if (GetEnvironmentVariableW(kGoneVariable, nullptr, 0)) path += L"Gone";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)) return 3;
    // As in the exit code test, the key is deleted under its open handle, so the command fails to
    // write and returns 1.
    if (path != root) RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    // Must come before the command runs, since the parent's redirection does not carry over to
    // this process.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, key);
    int32_t exitCode = 3;
    RunAdminCommand(params, exitCode);
    return exitCode;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
