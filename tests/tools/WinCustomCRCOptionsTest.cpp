// The custom CRC's values in the program's options, on a real INI store
// beside this test program (its own product name).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/SettingsFiles.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmStartupTools.h"
#include "tools/WinXmCustomCRCOptionsStore.h"

namespace {

// The tests write and read this path directly, so it has to be the file the options use for
// slPortableSingleUserSettings.
String IniFile() {
  return XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"Settings\\KovCRCOptionsTest.ini";
}

// Counts the questions the options ask. SetUp sets it back to 0, so each test sees its own count.
int g_questions = 0;

class CustomCRCOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    g_questions = 0;
    // Answers Cancel at once, so a file problem is counted and no dialog can hold up the run.
    XmConfigQuestion = [](const String&, const String&, unsigned) {
      ++g_questions;
      return IDCANCEL;
    };
    // A file left by an earlier run has to go before Reopen, or its values would be loaded.
    Clean();
    Reopen();
  }
  void TearDown() override {
    // Freeing the options writes the file, so the deletion has to come second or the file would
    // stay behind.
    FreeAppOptions();
    Clean();
  }
  static void Clean() {
    // DeleteFileW refuses a read-only file, so the attribute is reset first. With no file both
    // calls just fail, which is ignored.
    SetFileAttributesW(IniFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(IniFile().c_str());
  }
  // Ends one run of the options (the file is written) and starts the next.
  static void Reopen() {
    FreeAppOptions();
    GetAppOptions().StorageLocation = slPortableSingleUserSettings;
  }
};

TEST_F(CustomCRCOptionsTest, SavedValuesAreLoadedByTheNextRun) {
  TCustomCRCSettings s;
  s.SetWidthIndex(1);
  s.Polynomial = 0x8005;
  s.InitialValue = 0xFFFF;
  s.FinalXOR = 0x1234;
  s.ReflectInput = true;
  {
    TOptionsCustomCRCSettingsStore store(GetAppOptions());
    s.Save(store);
  }
  // The store above is already gone here: it works on the options object that Reopen frees.
  Reopen();
  const std::string text = ReadAll(IniFile());
  EXPECT_NE(text.find("[\\CustomCRC\\]"), std::string::npos) << text;
  EXPECT_NE(text.find("BitWidth=16"), std::string::npos) << text;
  TOptionsCustomCRCSettingsStore store(GetAppOptions());
  TCustomCRCSettings back;
  back.Load(store);
  EXPECT_EQ(back.BitWidth(), 16);
  EXPECT_EQ(back.Polynomial, 0x8005u);
  EXPECT_EQ(back.InitialValue, 0xFFFFu);
  EXPECT_EQ(back.FinalXOR, 0x1234u);
  EXPECT_TRUE(back.ReflectInput);
  EXPECT_FALSE(back.ReflectOutput);
  EXPECT_EQ(g_questions, 0);
}

TEST_F(CustomCRCOptionsTest, MalformedOrMissingValuesGiveTheDefaults) {
  // Three values cannot be parsed (a word, "0x" without digits, "maybe") and the initial value is
  // absent. The valid 255 shows that a bad neighbour does not spoil a good value.
  WriteAll(IniFile(), "[\\CustomCRC\\]\r\nBitWidth=wide\r\nPolynom=0x\r\nReflectInput=maybe\r\nFinalXORValue=255\r\n");
  Reopen();
  TOptionsCustomCRCSettingsStore store(GetAppOptions());
  TCustomCRCSettings s;
  s.Load(store);
  EXPECT_EQ(s.BitWidth(), 32);
  EXPECT_EQ(s.Polynomial, 0u);
  EXPECT_EQ(s.InitialValue, 0u);
  EXPECT_EQ(s.FinalXOR, 255u);
  EXPECT_FALSE(s.ReflectInput);
}

TEST_F(CustomCRCOptionsTest, AnUnreadableFileGivesDefaultsAndIsNotOverwritten) {
  const std::string original = "[\\CustomCRC\\]\r\nBitWidth=8\r\nPolynom=7\r\n";
  WriteAll(IniFile(), original);
  // Share mode 0 makes every other attempt to open the file fail while this handle lives.
  HANDLE lock = CreateFileW(IniFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Reopen();
  {
    TOptionsCustomCRCSettingsStore store(GetAppOptions());
    TCustomCRCSettings s;
    s.Load(store);
    EXPECT_EQ(s.BitWidth(), 32);
    EXPECT_EQ(s.Polynomial, 0u);
    s.Polynomial = 0x1021;
    s.Save(store);
  }
  EXPECT_EQ(g_questions, 1);
  // The lock goes before Reopen frees the options, so the file could be written at that point. Its
  // unchanged text therefore shows that the options hold the write back themselves.
  CloseHandle(lock);
  Reopen();
  EXPECT_EQ(ReadAll(IniFile()), original);
}

TEST_F(CustomCRCOptionsTest, ReadOnlySettingsKeepTheFileAsItWas) {
  const std::string original = "[\\]\r\nWriteProtected=1\r\n[\\CustomCRC\\]\r\nBitWidth=24\r\n";
  WriteAll(IniFile(), original);
  Reopen();
  {
    TOptionsCustomCRCSettingsStore store(GetAppOptions());
    TCustomCRCSettings s;
    s.Load(store);
    EXPECT_EQ(s.BitWidth(), 24);
    s.SetWidthIndex(0);
    s.Save(store);
    // Loading again from the same store still gives 24, so the save changed neither the file nor
    // the values held in memory.
    s.Load(store);
    EXPECT_EQ(s.BitWidth(), 24);
  }
  Reopen();
  EXPECT_EQ(ReadAll(IniFile()), original);
}

}  // namespace
