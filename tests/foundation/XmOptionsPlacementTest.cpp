// Form placements kept in the program's options, on a real INI store beside
// this test program (its own product name, so no other program's settings).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/SettingsFiles.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmOptionsPlacementStore.h"
#include "foundation/XmStartupTools.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

// Path of the portable settings file, beside the running program. The tests read, write and delete
// it directly, so the name must match the file that the options open for
// slPortableSingleUserSettings.
String IniFile() {
  return XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"Settings\\KovPlacementTest.ini";
}

// Runs each test with a fresh options object and a TOptionsPlacementStore on top of it, installed
// as the placement store that forms use. SetUp remembers the store that was installed before, and
// TearDown puts it back.
class OptionsPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    // The handler captures nothing, so it reaches the running test's list through a static
    // pointer. Answering IDCANCEL keeps an unattended run from waiting for a dialog.
    asked_ = &asked;
    XmConfigQuestion = [](const String& text, const String&, unsigned) {
      asked_->push_back(text);
      return IDCANCEL;
    };
    DeleteFileW(IniFile().c_str());
    Open();
    old_ = SetPlacementStore(store.get());
  }
  void TearDown() override {
    // The order matters: uninstall the store before destroying it, and destroy it before the
    // options it was built on. The file goes last, because freeing the options may write it.
    SetPlacementStore(old_);
    store.reset();
    FreeAppOptions();
    DeleteFileW(IniFile().c_str());
  }
  // Closes the options (writing the file) and opens them again.
  void Reopen() {
    SetPlacementStore(nullptr);
    store.reset();
    FreeAppOptions();
    Open();
    SetPlacementStore(store.get());
  }
  void Open() {
    GetAppOptions().StorageLocation = slPortableSingleUserSettings;
    store = std::make_unique<TOptionsPlacementStore>(GetAppOptions());
  }

  std::unique_ptr<TOptionsPlacementStore> store;
  std::vector<String> asked;
  static inline std::vector<String>* asked_ = nullptr;
  TPlacementStore* old_ = nullptr;
};

TEST_F(OptionsPlacementTest, ValuesLiveInTheIniFileAcrossRuns) {
  EXPECT_FALSE(store->KeyExists(L"\\Position\\FormA"));
  // Lies below the 32-bit minimum of -2147483648, so a value cut to 32 bits on its way through the
  // file would not come back equal.
  store->WriteInt64(L"\\Position\\FormA", L"Left", -3000000000LL);
  store->WriteInt64(L"\\Position\\FormA", L"Top", 42);
  EXPECT_TRUE(store->KeyExists(L"\\Position\\FormA"));
  Reopen();
  const std::string text = ReadAll(IniFile());
  EXPECT_NE(text.find("[\\Position\\FormA\\]"), std::string::npos) << text;
  EXPECT_NE(text.find("Top=42"), std::string::npos) << text;
  EXPECT_TRUE(store->KeyExists(L"\\Position\\FormA"));
  EXPECT_EQ(store->ReadInt64(L"\\Position\\FormA", L"Left"), -3000000000LL);
  EXPECT_EQ(store->ReadInt64(L"\\Position\\FormA", L"Top"), 42);
  EXPECT_TRUE(asked.empty());
}

TEST_F(OptionsPlacementTest, ReadsOfMissingOrMalformedValuesRaise) {
  // Nothing has been written through the store yet, so closing the options in Reopen leaves this
  // text alone and the next ones load it.
  WriteAll(IniFile(), "[\\Position\\FormB\\]\r\nLeft=abc\r\nTop=12\r\n");
  Reopen();
  EXPECT_THROW(store->ReadInt64(L"\\Position\\FormB", L"Left"), Exception);
  // Three ways to fail: text that is no number, a missing value in an existing section, and a
  // missing section.
  EXPECT_THROW(store->ReadInt64(L"\\Position\\FormB", L"Width"), Exception);
  EXPECT_THROW(store->ReadInt64(L"\\Position\\Nowhere", L"Left"), Exception);
  EXPECT_EQ(store->ReadInt64(L"\\Position\\FormB", L"Top"), 12);
}

TEST_F(OptionsPlacementTest, DeleteRemovesThePathAndAMissingPathIsNoError) {
  store->WriteInt64(L"\\Position\\FormC", L"Left", 1);
  store->WriteInt64(L"\\Position\\FormC", L"Top", 2);
  store->WriteInt64(L"\\Position\\FormD", L"Left", 3);
  store->DeleteKey(L"\\Position\\FormC");
  EXPECT_NO_THROW(store->DeleteKey(L"\\Position\\Never"));
  EXPECT_FALSE(store->KeyExists(L"\\Position\\FormC"));
  Reopen();
  EXPECT_FALSE(store->KeyExists(L"\\Position\\FormC"));
  EXPECT_EQ(store->ReadInt64(L"\\Position\\FormD", L"Left"), 3);
}

TEST_F(OptionsPlacementTest, AFormComesBackWhereItWasClosed) {
  auto make = [] {
    auto f = std::make_unique<TXmForm>(Application);
    f->SetName(L"FormPlaced");
    f->SetBounds(100, 80, 300, 200);
    f->SavePosition = true;
    f->AfterConstruction();
    return f;
  };
  {
    auto f = make();
    f->Show();
    // Differs from the starting bounds in all four numbers, so a form that merely kept its
    // defaults would fail below.
    f->SetBounds(140, 110, 360, 240);
    f->Close();
  }
  Reopen();
  auto g = make();
  g->Show();
  EXPECT_EQ(g->Left(), 140);
  EXPECT_EQ(g->Top(), 110);
  EXPECT_EQ(g->Width(), 360);
  EXPECT_EQ(g->Height(), 240);
  g->Close();
}

TEST_F(OptionsPlacementTest, AnUnreadableStoreLeavesTheFormWhereItIs) {
  WriteAll(IniFile(), "[\\Position\\FormLocked\\]\r\nLeft=500\r\nTop=400\r\n");
  // Share mode 0 makes other attempts to open the file fail until this handle is closed.
  HANDLE lock = CreateFileW(IniFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Reopen();
  auto f = std::make_unique<TXmForm>(Application);
  f->SetName(L"FormLocked");
  f->SetBounds(100, 80, 300, 200);
  f->SavePosition = true;
  f->AfterConstruction();
  f->Show();
  EXPECT_EQ(f->Left(), 100);
  EXPECT_EQ(f->Top(), 80);
  EXPECT_EQ(asked.size(), 1u);
  f->Close();
  f.reset();
  // Released before Reopen closes the options, so the file is writable by then. That it stays
  // unchanged is due to the failed load, not to the lock.
  CloseHandle(lock);
  Reopen();
  // The file that could not be read was not overwritten.
  EXPECT_NE(ReadAll(IniFile()).find("Left=500"), std::string::npos);
}

}  // namespace
