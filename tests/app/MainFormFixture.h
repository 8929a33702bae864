#pragma once
// The program's real main window made inside a test program, as Main.cpp
// makes it, with its own portable settings file removed around each test.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettingsStore.h"
#include "gui/ClipboardText.h"
#include "gui/ControlWindows.h"
#include "app/MainForm.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmStartupTools.h"
#include "foundation/XmStatusBar.h"
#include "foundation/XmTabControl.h"
#include "gui/GuiTestUtil.h"
#include "gui/ScriptedSteps.h"
#include "gui/StdCtrls.h"
#include "hexedit/HexView.h"
#include "hexedit/XmHexEdit.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTItems.h"
#include "themes/TBTStartup.h"

namespace mainformtest {

using namespace guitest;

inline String TempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  String folder = String(path) + L"kov-mainform-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

inline void WriteFileBytes(const String& name, const std::string& bytes) {
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

inline void SetClipboardText(const String& text) { ASSERT_TRUE(guitest::PutClipboardText(text)); }

inline std::string Bytes(TXmHexEdit* edit) {
  std::string b(static_cast<size_t>(edit->DataSize()), '\0');
  edit->DataStream()->SetPosition(0);
  b.resize(static_cast<size_t>(std::max(edit->DataStream()->Read(b.data(), static_cast<int32_t>(b.size())), 0)));
  return b;
}

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TXmApplication::Initialized()) TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    TBTStartup();
  }
  static void TearDownTestSuite() { TBTShutdown(); }

  void SetUp() override {
    XmConfigQuestion = [](const String&, const String&, unsigned) { return IDCANCEL; };
    Folder = TempFolder();
    RemoveSettings();
    controlWindows_ = std::make_unique<TControlWindowWatch>();
  }
  void TearDown() override {
    if (Main) {
      // Changed documents go without their question.
      for (TFormHexView* view : std::vector<TFormHexView*>(Main->DocumentWindows())) view->Free();
      Settle();
      Main->Free();
      if (Application->MainForm() == Main) Application->SetMainForm(nullptr);
      Main = nullptr;
      // No window of the freed window's is left naming its control.
      EXPECT_TRUE(controlWindows_->StaleWindows().empty());
      EXPECT_EQ(controlWindows_->MessagesToFreedControls(), 0);
    }
    FreeAppOptions();
    RemoveSettings();
  }
  // The settings file of this program's portable copy, which the window
  // writes when it goes.
  static void RemoveSettings() {
    const String ini = XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"Settings\\KovMainFormTest.ini";
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(ini.c_str());
  }

  void Start() {
    Main = new TFormMain(Application);
    Main->Show();
    Settle();
  }
  TFormHexView* Open(const wchar_t* name, const std::string& bytes, bool readOnly = false) {
    const String file = Folder + name;
    WriteFileBytes(file, bytes);
    TFormHexView* view = Main->OpenFileDocumentWindow(file, readOnly, -1);
    Settle();
    return view;
  }
  // The window started with one document of these bytes: its hex edit, or
  // null when it did not open.
  TXmHexEdit* StartOn(const wchar_t* name, const std::string& bytes) {
    Start();
    TFormHexView* view = Open(name, bytes);
    return view ? view->HexEdit : nullptr;
  }
  // The idle pass sets the actions' states and the toolbar boxes.
  void Idle() {
    Settle();
    bool done = false;
    if (Application->OnIdle) Application->OnIdle(Application, done);
  }
  // Idle passes until `holds`, the focus kept on `focus` (when given), for
  // at most 10 s. Wine moves the focus asynchronously (a closed dialog, the
  // display's focus events), and the commands on the focused control follow
  // it: a test reads their states only once the focus is where it put it.
  bool IdleUntil(const std::function<bool()>& holds, TWinControl* focus = nullptr) {
    return WaitFor(
        [&] {
          if (focus && GetFocus() != focus->Handle()) SetFocus(focus->Handle());
          bool done = false;
          if (Application->OnIdle) Application->OnIdle(Application, done);
          return (!focus || GetFocus() == focus->Handle()) && holds();
        },
        10000);
  }
  void ShowTab(int index) {
    Main->RunCommand(static_cast<TCommand>(static_cast<int>(TCommand::ActivateMDIChild1) + index));
    Idle();
  }

  String Folder;
  TFormMain* Main = nullptr;

 private:
  std::unique_ptr<TControlWindowWatch> controlWindows_;
};

}  // namespace mainformtest
