// The settings stores, the options' storage choice and the application's
// version block, on the real registry and file system.
#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/SettingsFiles.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmStartupTools.h"
#include "rtl/FreshProcess.h"

namespace {

const wchar_t kGuid[] = L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}";
// The company name in the version block is "Kov Test & Co". The stores replace the ampersand with
// an underscore in key and folder names.
const wchar_t kCompanyKey[] = L"Software\\Kov Test _ Co";
// Ends in the internal name from the version block, "Kov Settings Test", followed by _is1.
// MakeInstalled creates this key to make the program count as installed.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kov Settings Test_is1";

// The result ends in a backslash, so BinFile and the other callers append a name directly.
String ExeFolder() { return XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()); }
String BinFile(const wchar_t* name) { return ExeFolder() + name; }

// The folder comes back without a trailing backslash, so callers add their own.
String AppData(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
  return buf;
}

// The product name appears twice, as folder and as file name: IniTest gives ...\Kov Test _
// Co\IniTest\IniTest.ini.
String UserIni(const wchar_t* product) { return AppData(CSIDL_APPDATA) + L"\\Kov Test _ Co\\" + product + L"\\" + product + L".ini"; }

// DeleteFileW refuses files with the read-only attribute, which a write-protected configuration
// carries, so the attribute is cleared first. A missing file is no problem, as both results are
// ignored.
void RemoveFile(const String& file) {
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(file.c_str());
}

// Gives a fixed persistence type whatever the argument says. That argument tells whether the
// configuration carries the write protection mark; tests that care about it pass their own
// function.
TXmGetPersistenceTypeFunc Answer(TXmPersistenceType t) {
  return [t](bool) { return t; };
}

// What a store asked the user, answered without a user.
struct Questions {
  std::vector<String> asked;
  // Called when the question is asked, so a test can remove the obstacle in here and then return
  // IDRETRY.
  std::function<int()> answer = [] { return IDCANCEL; };
};
// Lets the handler, which captures nothing, reach the questions of the running test.
Questions* g_questions = nullptr;

// Cleans the registry keys and files before and after each test, so leftovers of an aborted run
// cannot decide which configuration is found. Questions from the stores are recorded instead of
// shown.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_questions = &questions;
    XmConfigQuestion = [](const String& text, const String&, unsigned) {
      g_questions->asked.push_back(text);
      return g_questions->answer();
    };
    Clean();
  }
  void TearDown() override {
    // Freed before cleaning, because closing the options can write their file, which would
    // otherwise appear again after Clean. Stores local to a test body are already destroyed at
    // this point.
    FreeAppOptions();
    Clean();
  }
  // Also called between the rows of StorageChoiceMatrix. Results are ignored, since usually only
  // some of these keys and files exist.
  static void Clean() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kCompanyKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kCompanyKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    for (const wchar_t* p : {L"IniTest", L"KovSettingsTest"}) RemoveFile(UserIni(p));
    RemoveFile(AppData(CSIDL_COMMON_APPDATA) + L"\\Kov Test _ Co\\KovSettingsTest\\KovSettingsTest.ini");
    RemoveFile(BinFile(L"Settings\\KovSettingsTest.ini"));
  }
  Questions questions;
};

DWORD RegType(HKEY root, const String& key, const wchar_t* name) {
  DWORD type = 0;
  // Without a data buffer only the type is queried. A missing value leaves it at 0, which equals
  // none of the types the tests expect.
  RegGetValueW(root, key.c_str(), name, RRF_RT_ANY, &type, nullptr, nullptr);
  return type;
}

// Turns an expected failure into its message so that it can be compared as a string. Only
// Exception and its descendants are caught; anything else escapes and fails the test.
template <class F>
String ErrorOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return L"(no error)";
}

// The application is set up once in a process and never taken down: what
// holds before that is checked in a process of its own.
using rtltest::InAProcessOfItsOwn;

TEST(XmApplication, UseBeforeInitializeFails) {
  InAProcessOfItsOwn([] {
    ASSERT_FALSE(TXmApplication::Initialized());
    EXPECT_EQ(ErrorOf([] { TXmApplication::GetProductName(); }),
              L"TXmApplication.Initialize has to be called before further methods are called or properties are "
              L"queried.");
    EXPECT_THROW(TXmApplication::GetInstanceName(), Exception);
  });
}

TEST(XmApplication, ReadsTheVersionBlock) {
  InAProcessOfItsOwn([] {
    // The first GUID lacks its braces, the second ends in X, which is no hex digit. Both must fail
    // without leaving the application initialized, which can only be seen in a process where no
    // earlier test has initialized it.
    EXPECT_THROW(TXmApplication::Initialize(L"73025671-91B6-473C-B0EE-6EAB6FD0E6DE", rkFinal), EConvertError);
    EXPECT_THROW(TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DX}", rkFinal), EConvertError);
    ASSERT_FALSE(TXmApplication::Initialized());
  });
  TXmApplication::Initialize(kGuid, rkFinal);
  // The name is reported as it stands in the version block; only the stores alter the ampersand.
  EXPECT_EQ(TXmApplication::GetCompanyName(), L"Kov Test & Co");
  EXPECT_EQ(TXmApplication::GetProductName(), L"KovSettingsTest");
  EXPECT_EQ(TXmApplication::GetFileDescription(), L"Kov foundation test");
  EXPECT_EQ(TXmApplication::GetInternalName(), L"Kov Settings Test");
  EXPECT_EQ(TXmApplication::GetLegalCopyright(), L"Copyright (C) 2026 The Kov authors");
  // 0x0409 is the Windows language identifier for English (United States).
  EXPECT_EQ(TXmApplication::GetLanguageID(), 0x0409);
  EXPECT_EQ(TXmApplication::GetVersionText(), L"1.2.3.4");
  EXPECT_EQ(TXmApplication::GetInstanceGUID(), kGuid);
  // The product name and the braced GUID are joined without a separator.
  EXPECT_EQ(TXmApplication::GetInstanceName(), String(L"KovSettingsTest") + kGuid);
  // A second call is allowed and replaces the earlier release kind. Beta and alpha add a suffix to
  // the version text, final adds none.
  TXmApplication::Initialize(kGuid, rkBeta);
  EXPECT_EQ(TXmApplication::GetVersionText(), L"1.2.3.4 beta");
  TXmApplication::Initialize(kGuid, rkAlpha);
  EXPECT_EQ(TXmApplication::GetVersionText(), L"1.2.3.4 alpha");
}

TEST(XmApplication, RefusesIncompleteOrMultiLanguageVersionBlocks) {
  const String message =
      L"The version information does not contain all the necessary entries or exists in more than one language.";
  // InitializeFromFile takes the version block from the given file instead of the running program,
  // so faulty blocks can be tried from small DLLs.
  EXPECT_EQ(ErrorOf([] { TXmApplication::InitializeFromFile(kGuid, rkFinal, BinFile(L"foundation_two_translations.dll")); }),
            message);
  EXPECT_EQ(ErrorOf([] { TXmApplication::InitializeFromFile(kGuid, rkFinal, BinFile(L"foundation_blank_entry.dll")); }),
            message);
  // No version block at all: initialised with empty fields.
  TXmApplication::InitializeFromFile(kGuid, rkFinal, BinFile(L"foundation_no_version.dll"));
  // A missing block is accepted, unlike an incomplete one, but leaves the names empty.
  EXPECT_TRUE(TXmApplication::Initialized());
  EXPECT_EQ(TXmApplication::GetProductName(), L"");
  EXPECT_EQ(TXmApplication::GetVersionText(), L"");
  // The application data belongs to the whole process, so the program's own names are put back for
  // the tests that follow.
  TXmApplication::Initialize(kGuid, rkFinal);
}

TEST_F(SettingsTest, RegistryStoreTypedValues) {
  // The blanks around the company name and the ampersand are deliberate: the root path below shows
  // the blanks trimmed and the ampersand replaced.
  TXmRegistryConfig store(L" Kov Test & Co ", L"KovSettingsTest", slCurrentUserSettings, Answer(ptPreserve));
  EXPECT_TRUE(store.ConfigNotFound);
  EXPECT_EQ(store.RootKeyPath(), L"\\Software\\Kov Test _ Co\\KovSettingsTest\\");
  const String key = L"Software\\Kov Test _ Co\\KovSettingsTest\\Position\\FormMain";

  // 2147483647 is the largest value that still fits a signed 32-bit integer and is stored as
  // REG_DWORD. One more, 2147483648, needs REG_QWORD.
  store.WriteInt64(L"Position\\FormMain", L"Small", 2147483647);
  // Leading and trailing backslashes make no difference: the value is found below under the same
  // key as Small.
  store.WriteInt64(L"\\Position\\FormMain\\", L"Big", 2147483648LL);
  store.WriteInt64(L"Position\\FormMain", L"Negative", -5000000000LL);
  EXPECT_EQ(RegType(HKEY_CURRENT_USER, key, L"Small"), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(RegType(HKEY_CURRENT_USER, key, L"Big"), static_cast<DWORD>(REG_QWORD));
  EXPECT_EQ(store.ReadInt64(L"Position\\FormMain", L"Small"), 2147483647);
  EXPECT_EQ(store.ReadInt64(L"Position\\FormMain", L"Big"), 2147483648LL);
  EXPECT_EQ(store.ReadInt64(L"Position\\FormMain", L"Negative"), -5000000000LL);
  // A REG_DWORD is read as a signed number, so 0xFFFFFFFF gives -1 and not 4294967295. That is why
  // larger positive values must be stored as REG_QWORD.
  DWORD all = 0xFFFFFFFF;
  RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"AllOnes", REG_DWORD, &all, 4);
  EXPECT_EQ(store.ReadInt64(L"Position\\FormMain", L"AllOnes"), -1);

  const uint8_t bytes[] = {0, 1, 0xFE, 0xFF, 7};
  uint8_t back[5] = {};
  store.WriteBinaryData(L"Bin", L"Data", bytes, 5);
  store.ReadBinaryData(L"Bin", L"Data", back, 5);
  EXPECT_EQ(std::memcmp(bytes, back, 5), 0);
  // The size asked for must equal the stored size. Five bytes are stored and four requested, so
  // the read fails instead of returning a part.
  uint8_t four[4];
  EXPECT_EQ(ErrorOf([&] { store.ReadBinaryData(L"Bin", L"Data", four, 4); }),
            L"The binary data in the key \"\\Bin\\Data\" of the configuration is invalid");

  store.WriteString(L"", L"Window State", L"it's \"x\"\r\n");  // blanks are fine in registry names
  EXPECT_EQ(store.ReadString(L"\\", L"Window State"), L"it's \"x\"\r\n");
  store.WriteBool(L"A", L"B", true);
  EXPECT_TRUE(store.ReadBool(L"A", L"B"));
  store.WriteFloat(L"A", L"F", -1.25);
  EXPECT_DOUBLE_EQ(store.ReadFloat(L"A", L"F"), -1.25);
  store.WriteCurrency(L"A", L"C", 15000);
  EXPECT_EQ(store.ReadCurrency(L"A", L"C"), 15000);

  // "abc" takes 8 bytes in UTF-16 with its terminator, just the size of a 64-bit integer, so it is
  // fetched and then refused for its type. "abcdefghij" takes 22 bytes, so fetching it already
  // fails. Hence the two different messages.
  store.WriteString(L"A", L"Short", L"abc");
  store.WriteString(L"A", L"Long", L"abcdefghij");
  EXPECT_EQ(ErrorOf([&] { store.ReadInt64(L"A", L"Short"); }), L"Invalid data type for 'Short'");
  EXPECT_EQ(ErrorOf([&] { store.ReadInt64(L"A", L"Long"); }), L"Failed to get data for 'Long'");
  EXPECT_EQ(ErrorOf([&] { store.ReadString(L"A", L"Missing"); }),
            L"The key \"\\A\\Missing\" does not exist in the configuration");
  // A dot is not allowed in a path. The message shows the path in its normal form, with
  // backslashes at both ends.
  EXPECT_EQ(ErrorOf([&] { store.WriteString(L"A.B", L"x", L"1"); }),
            L"The path name \"\\A.B\\\" or the key name \"x\" is invalid");

  EXPECT_TRUE(store.KeyExists(L"Position"));  // an empty key counts
  EXPECT_TRUE(store.ValueExists(L"A", L"B"));
  // The result tells whether there was something to delete, so repeating the call gives false
  // without raising an error.
  EXPECT_TRUE(store.DeleteValue(L"A", L"B"));
  EXPECT_FALSE(store.DeleteValue(L"A", L"B"));
  // Deletes the whole branch, including the subkey FormMain.
  EXPECT_TRUE(store.DeleteKey(L"Position"));
  EXPECT_FALSE(store.KeyExists(L"Position\\FormMain"));
  EXPECT_FALSE(store.DeleteKey(L"Position"));

  // The keys A and Bin are still there, so a second store on the same root finds a configuration.
  TXmRegistryConfig again(L"Kov Test & Co", L"KovSettingsTest", slCurrentUserSettings, Answer(ptPreserve));
  EXPECT_FALSE(again.ConfigNotFound);
}

TEST_F(SettingsTest, RegistryStoreRefusals) {
  // The constructor checks its arguments and raises, so a refused combination never yields a
  // store. The registry store knows neither a portable location nor ptPreserveThenReadOnly.
  EXPECT_EQ(ErrorOf([] { TXmRegistryConfig s(L"Kov Test & Co", L"P", slPortableSingleUserSettings, Answer(ptPreserve)); }),
            L"TXmRegistryConfig does not support slPortableSingleUserSettings as storage location for the configuration");
  EXPECT_EQ(ErrorOf([] { TXmRegistryConfig s(L"Kov Test & Co", L"P", slCurrentUserSettings, Answer(ptPreserveThenReadOnly)); }),
            L"TXmRegistryConfig does not support slCurrentUserSettings as storage location for readonly configurations");
  // A name of blanks only is empty once trimmed, so it is refused like an empty one.
  EXPECT_EQ(ErrorOf([] { TXmRegistryConfig s(L"  ", L"P", slCurrentUserSettings, Answer(ptPreserve)); }),
            L"The company name cannot be empty");
  EXPECT_EQ(ErrorOf([] { TXmRegistryConfig s(L"C", L"", slCurrentUserSettings, Answer(ptPreserve)); }),
            L"The product name cannot be empty");

  {
    TXmRegistryConfig w(L"Kov Test & Co", L"KovSettingsTest", slCurrentUserSettings, Answer(ptPreserve));
    w.WriteString(L"K", L"V", L"kept");
  }
  // With ptDiscard the store can be read but not changed. Writing raises an error, while the two
  // delete methods just return false.
  TXmRegistryConfig ro(L"Kov Test & Co", L"KovSettingsTest", slCurrentUserSettings, Answer(ptDiscard));
  EXPECT_EQ(ErrorOf([&] { ro.WriteString(L"K", L"V", L"x"); }),
            L"Saving to the configuration is not possible, since it was opened as readonly");
  EXPECT_FALSE(ro.DeleteKey(L"K"));
  EXPECT_FALSE(ro.DeleteValue(L"K", L"V"));
  EXPECT_EQ(ro.ReadString(L"K", L"V"), L"kept");
}

// Settings of all users must be readable without write access to them.
TEST_F(SettingsTest, RegistryReadsNeedOnlyReadAccess) {
  const String key = String(kCompanyKey) + L"\\KovSettingsTest\\Locked";
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  const wchar_t text[] = L"readable";
  // The size is in bytes and includes the terminator: 9 characters of 2 bytes make 18.
  RegSetValueExW(h, L"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  // WD has two meanings in the strings below: among the rights it allows changing the permissions,
  // and as the last field it stands for Everyone. The P keeps permissions of the parent key from
  // being inherited.
  PSECURITY_DESCRIPTOR sd = nullptr;
  // Everyone may read and change the permissions back; nobody may write.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KRWD;;;WD)", SDDL_REVISION_1, &sd, nullptr));
  ASSERT_EQ(RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
  LocalFree(sd);
  RegCloseKey(h);
  // Asks for full access, which the new permissions must refuse. If it is granted anyway, reading
  // the value would prove nothing about the access the store requests, so the test is skipped.
  HKEY probe;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &probe) == ERROR_SUCCESS) {
    RegCloseKey(probe);
    GTEST_SKIP() << "this registry does not enforce key permissions";
  }
  // The store is opened for writing as well, yet its reads must ask for read access only, or this
  // key could not be opened.
  TXmRegistryConfig store(L"Kov Test & Co", L"KovSettingsTest", slCurrentUserSettings, Answer(ptPreserve));
  EXPECT_TRUE(store.ValueExists(L"Locked", L"Value"));
  EXPECT_EQ(store.ReadString(L"Locked", L"Value"), L"readable");
  // Restore the permissions so the key can be removed.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)", SDDL_REVISION_1, &sd, nullptr));
  // WRITE_DAC is the one right to change something that the restricted permissions left. Without
  // this repair the cleanup in TearDown could not delete the key.
  RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, WRITE_DAC, &h);
  RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, sd);
  RegCloseKey(h);
  LocalFree(sd);
}

TEST_F(SettingsTest, IniStoreRoundTripAndFileForm) {
  const String file = UserIni(L"IniTest");
  {
    // The inner block matters: the store keeps its changes in memory and writes the file when it
    // is destroyed.
    TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserve));
    EXPECT_TRUE(store.ConfigNotFound);
    EXPECT_EQ(store.FileName(), file);
    store.WriteString(L"Position\\FormMain", L"Quoted", L"\"in quotes\"");
    // Covers what a plain line cannot hold: blanks at the ends, an apostrophe, a tab and a line
    // break. In the file, pieces of text stand in single quotes and the other characters as #39,
    // #9 and #13#10.
    store.WriteString(L"Position\\FormMain", L"Special", L" it's\ta line\r\nbreak ");
    store.WriteString(L"Position\\FormMain", L"Empty", L"");
    store.WriteInt64(L"Position\\FormMain", L"Left", -12);
    store.WriteFloat(L"", L"Ratio", 1.5);
    store.WriteBool(L"", L"On", true);
    const uint8_t bytes[] = {0xDE, 0xAD};
    store.WriteBinaryData(L"", L"Bin", bytes, 2);
    store.WriteDateTime(L"", L"When", EncodeDateTime(2026, 1, 2, 3, 4, 5, 6));
    // An INI value name may not contain blanks, though the registry store accepts this very name.
    EXPECT_EQ(ErrorOf([&] { store.WriteString(L"", L"Window State", L"x"); }),
              L"The path name \"\\\" or the key name \"Window State\" is invalid");
    EXPECT_FALSE(XmStartup::FileExistsNotFolder(file));  // nothing is written before closing
  }
  // Compares the whole file, so its form is fixed: a UTF-8 byte order mark, sections and values in
  // the order of first writing, a blank line after each section, quotes around strings only, and
  // binary data as hex digits.
  std::string bytes = ReadAll(file);
  EXPECT_EQ(bytes,
            "\xEF\xBB\xBF[\\Position\\FormMain\\]\r\n"
            "Quoted=\"\"in quotes\"\"\r\n"
            "Special=\"' it'#39's'#9'a line'#13#10'break '\"\r\n"
            "Empty=\"\"\r\n"
            "Left=-12\r\n"
            "\r\n"
            "[\\]\r\n"
            "Ratio=1.50000000000000E+0000\r\n"
            "On=1\r\n"
            "Bin=DEAD\r\n"
            "When=2026-01-02T03:04:05.006\r\n"
            "\r\n");
  TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserve));
  EXPECT_FALSE(store.ConfigNotFound);
  // Sections and value names are found regardless of letter case.
  EXPECT_EQ(store.ReadString(L"position\\formmain", L"quoted"), L"\"in quotes\"");
  EXPECT_EQ(store.ReadString(L"Position\\FormMain", L"Special"), L" it's\ta line\r\nbreak ");
  EXPECT_EQ(store.ReadString(L"Position\\FormMain", L"Empty"), L"");
  EXPECT_EQ(store.ReadInt64(L"Position\\FormMain", L"Left"), -12);
  EXPECT_DOUBLE_EQ(store.ReadFloat(L"", L"Ratio"), 1.5);
  EXPECT_TRUE(store.ReadBool(L"", L"On"));
  EXPECT_DOUBLE_EQ(store.ReadDateTime(L"", L"When"), EncodeDateTime(2026, 1, 2, 3, 4, 5, 6));
  // The message quotes the decoded value, with the inner quotes that belong to it but without the
  // outer pair added in the file.
  EXPECT_EQ(ErrorOf([&] { store.ReadInt64(L"Position\\FormMain", L"Quoted"); }),
            L"'\"in quotes\"' is not a valid integer value");
}

TEST_F(SettingsTest, IniStoreKeysAndDeletion) {
  const String file = UserIni(L"IniTest");
  // AB is there to catch a comparison by bare prefix: it begins with A but is not below it. Both
  // 0x1F and $1F are hexadecimal for 1 * 16 + 15 = 31, while 0x without digits is no number.
  WriteAll(file, "[\\A\\B\\]\r\nx=1\r\n[\\AB\\]\r\ny=0x1F\r\n[\\A\\]\r\n[\\C\\]\r\nz=$1F\r\nw=0x\r\n");
  TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserve));
  EXPECT_FALSE(store.KeyExists(L"A"));  // its own section holds no values
  EXPECT_TRUE(store.KeyExists(L"A\\B"));
  EXPECT_EQ(store.ReadInt64(L"AB", L"y"), 31);
  EXPECT_EQ(store.ReadInt64(L"C", L"z"), 31);
  EXPECT_THROW(store.ReadInt64(L"C", L"w"), EConvertError);
  EXPECT_FALSE(store.DeleteKey(L"A"));  // result: whether it held values
  // The section below A is gone too, although DeleteKey returned false because A itself held no
  // values.
  EXPECT_FALSE(store.KeyExists(L"A\\B"));
  EXPECT_TRUE(store.KeyExists(L"AB"));
  EXPECT_TRUE(store.DeleteValue(L"C", L"z"));
  EXPECT_FALSE(store.DeleteValue(L"C", L"z"));
  // A deletion counts as a change, just like a write.
  EXPECT_TRUE(store.Modified());
}

TEST_F(SettingsTest, IniStoreWriteProtectionCycle) {
  const String file = UserIni(L"IniTest");
  {
    // With this type the store can still be written now. On closing it adds the WriteProtected
    // mark and sets the file's read-only attribute, so the next opening finds it protected.
    TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserveThenReadOnly));
    store.WriteString(L"", L"V", L"1");
  }
  EXPECT_NE(ReadAll(file).find("WriteProtected=1"), std::string::npos);
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  const std::string protectedBytes = ReadAll(file);
  {
    bool askedWithMark = false;
    // The constructor reads the file first and then calls this function with the mark it found, so
    // the caller can choose the persistence type accordingly.
    TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, [&](bool mark) {
      askedWithMark = mark;
      return mark ? ptDiscard : ptPreserve;
    });
    EXPECT_TRUE(askedWithMark);
    EXPECT_TRUE(store.WriteProtectedMark);
    EXPECT_EQ(ErrorOf([&] { store.WriteString(L"", L"V", L"2"); }),
              L"Saving to the configuration is not possible, since it was opened as readonly");
    EXPECT_FALSE(store.DeleteKey(L"\\"));
    EXPECT_FALSE(store.DeleteValue(L"", L"V"));
  }
  // A store opened with ptDiscard leaves the file as it was, byte for byte.
  EXPECT_EQ(ReadAll(file), protectedBytes);
  {
    // Opening with ptPreserve lifts the protection: although nothing is written here, closing the
    // store removes both the mark and the read-only attribute.
    TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserve));
    EXPECT_EQ(store.ReadString(L"", L"V"), L"1");
  }
  EXPECT_EQ(ReadAll(file).find("WriteProtected"), std::string::npos);
  EXPECT_FALSE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  // The read-only attribute did not count as a write failure that the user has to be asked about.
  EXPECT_TRUE(questions.asked.empty());
}

TEST_F(SettingsTest, IniStoreTreatsAnUnreadableMarkAsSet) {
  const String file = UserIni(L"IniTest");
  // "yes" cannot be read as a number. The mark then counts as set, so a damaged mark leads to
  // protection rather than to overwriting.
  WriteAll(file, "[\\]\r\nWriteProtected=yes\r\nV=1\r\n");
  bool mark = false;
  TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, [&](bool m) {
    mark = m;
    return m ? ptDiscard : ptPreserve;
  });
  EXPECT_TRUE(mark);
  EXPECT_EQ(store.ReadString(L"", L"V"), L"1");
}

TEST_F(SettingsTest, IniStoreNeverOverwritesAFileItCouldNotRead) {
  const String file = UserIni(L"IniTest");
  const std::string original = "[\\]\r\nV=precious\r\n";
  WriteAll(file, original);
  // Share mode 0 keeps the store from opening the file until this handle is closed.
  HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  {
    TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserve));
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_NE(questions.asked[0].find(file), String::npos);
    EXPECT_EQ(questions.asked[0].back(), L'.');
    EXPECT_TRUE(store.LoadFailed());
    // After the failed load the store is empty but usable: the write below raises no error and
    // stays in memory.
    EXPECT_FALSE(store.ValueExists(L"", L"V"));
    store.WriteString(L"", L"V", L"defaults of this run");
    // Closed before the store is destroyed, so the file could be written at that moment. Only the
    // remembered load failure keeps the text of this run from replacing the original.
    CloseHandle(lock);
  }
  EXPECT_EQ(ReadAll(file), original);

  // Retry after the file became readable loads it.
  lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Releases the file before answering, so the attempt that follows IDRETRY succeeds.
  questions.answer = [&] {
    CloseHandle(lock);
    return IDRETRY;
  };
  TXmINIConfig store(L"Kov Test & Co", L"IniTest", slCurrentUserSettings, Answer(ptPreserve));
  // The list covers the whole test: one question from the first part and one from here.
  EXPECT_EQ(questions.asked.size(), 2u);
  EXPECT_FALSE(store.LoadFailed());
  EXPECT_EQ(store.ReadString(L"", L"V"), L"precious");
}

TEST_F(SettingsTest, IniStoreAsksWhenItCannotWriteAndRetries) {
  // A file stands where the settings folder belongs.
  const String folder = AppData(CSIDL_APPDATA) + L"\\Kov Test _ Co\\IniBlocked";
  const String file = folder + L"\\IniBlocked.ini";
  // Creates only the parent folder, since the last part of the path is to be a file.
  XmStartup::CreateFolderPath(XmStartup::ExtractFileFolder(folder));
  WriteAll(folder, "blocker");
  {
    TXmINIConfig store(L"Kov Test & Co", L"IniBlocked", slCurrentUserSettings, Answer(ptPreserve));
    store.WriteString(L"", L"V", L"1");
  }
  ASSERT_EQ(questions.asked.size(), 1u);  // cancelled: given up without harm
  EXPECT_FALSE(XmStartup::FileExistsNotFolder(file));
  {
    TXmINIConfig store(L"Kov Test & Co", L"IniBlocked", slCurrentUserSettings, Answer(ptPreserve));
    store.WriteString(L"", L"V", L"2");
    // Set after the store was opened, because the question comes when the store is destroyed at
    // the end of this block and tries to write.
    questions.answer = [&] {
      RemoveFile(folder);  // the user clears the way and retries
      return IDRETRY;
    };
  }
  EXPECT_EQ(questions.asked.size(), 2u);
  EXPECT_NE(ReadAll(file).find("V=2"), std::string::npos);
  // Clean does not know this product name, so the test removes its file and folder itself.
  RemoveFile(file);
  RemoveDirectoryW(folder.c_str());
}

// ---------------------------------------------------------------------------
// The options and their storage choice.

void MakeInstalled(const String& location) {
  // Writes the uninstall entry whose InstallLocation is compared with the program's folder. The
  // ASSERT macros need a function returning void, and a failure here leaves only this helper, not
  // the calling test. Writing below HKEY_LOCAL_MACHINE usually needs administrator rights.
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  // The registry wants the size in bytes with the terminator, hence (length + 1) * 2: a path of 10
  // characters gives 22.
  RegSetValueExW(h, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                 static_cast<DWORD>((location.size() + 1) * 2));
  RegCloseKey(h);
}

// Creates a registry configuration whose Source value names its root, so a test can tell which one
// was opened.
void MakeRegistryConfig(HKEY root) {
  TXmRegistry reg;
  reg.RootKey = root;
  ASSERT_TRUE(reg.OpenKey(String(kCompanyKey) + L"\\KovSettingsTest\\Main", true));
  reg.WriteString(L"Source", root == HKEY_CURRENT_USER ? L"hkcu" : L"hklm");
}

// One case of the storage choice: which configurations exist beforehand, then the store class and
// location expected. The flag created is true when no usable configuration was found and a new one
// is begun.
struct ChoiceRow {
  const char* what;
  bool installed;
  bool userIni, commonIni, portableIni, userReg, machineReg;
  const wchar_t* storeClass;
  TStorageLocation location;
  bool created;
};

TEST_F(SettingsTest, StorageChoiceMatrix) {
  TXmApplication::Initialize(kGuid, rkFinal);
  const String common = AppData(CSIDL_COMMON_APPDATA) + L"\\Kov Test _ Co\\KovSettingsTest\\KovSettingsTest.ini";
  // A copy that is not installed looks only beside the program. An installed one ignores that file
  // and takes an INI file, the user's or the common one, before the user's registry key. For
  // example, "installed, INI wins" has both a user INI file and a user key, and the INI store is
  // chosen.
  const ChoiceRow rows[] = {
      {"portable, nothing", false, false, false, false, false, false, L"TXmINIConfig", slPortableSingleUserSettings, true},
      {"portable, file beside", false, true, false, true, true, false, L"TXmINIConfig", slPortableSingleUserSettings, false},
      {"portable ignores user data", false, true, false, false, true, false, L"TXmINIConfig", slPortableSingleUserSettings, true},
      {"installed, nothing", true, false, false, false, false, false, L"TXmINIConfig", slCurrentUserSettings, true},
      {"installed ignores Settings", true, false, false, true, false, false, L"TXmINIConfig", slCurrentUserSettings, true},
      {"installed, HKCU only", true, false, false, false, true, false, L"TXmRegistryConfig", slCurrentUserSettings, false},
      {"installed, INI wins", true, true, false, false, true, false, L"TXmINIConfig", slCurrentUserSettings, false},
      {"installed, all users INI", true, false, true, false, true, false, L"TXmINIConfig", slAllUsersSettings, false},
      {"installed, HKLM only", true, false, false, false, false, true, L"TXmRegistryConfig", slAllUsersSettings, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Clean();
    // The uninstall entry names the program's folder in another letter case.
    if (r.installed) MakeInstalled(UpperCase(ExeFolder()));
    if (r.userIni) WriteAll(UserIni(L"KovSettingsTest"), "[\\]\r\nSource=user\r\n");
    if (r.commonIni) WriteAll(common, "[\\]\r\nSource=common\r\n");
    if (r.portableIni) WriteAll(BinFile(L"Settings\\KovSettingsTest.ini"), "[\\]\r\nSource=portable\r\n");
    if (r.userReg) MakeRegistryConfig(HKEY_CURRENT_USER);
    if (r.machineReg) MakeRegistryConfig(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(XmStartup::IsInstalledCopy(), r.installed);
    // Drops the options of the previous row, so that GetAppOptions starts anew and the choice is
    // made for the files and keys just set up.
    FreeAppOptions();
    auto& options = GetAppOptions();
    bool created = false;
    options.ChooseStorage(created);
    EXPECT_STREQ(options.StoreClass()->ClassName, r.storeClass);
    EXPECT_EQ(options.StorageLocation, r.location);
    EXPECT_EQ(created, r.created);
    if (r.created && r.location == slPortableSingleUserSettings) {
      options.WriteString(L"", L"Written", L"yes");
      // Choosing a location and writing a value do not touch the disk yet; the file appears when
      // the options are freed.
      EXPECT_FALSE(XmStartup::FileExistsNotFolder(BinFile(L"Settings\\KovSettingsTest.ini")));
      FreeAppOptions();
      EXPECT_NE(ReadAll(BinFile(L"Settings\\KovSettingsTest.ini")).find("Written=yes"), std::string::npos);
    }
  }
}

TEST_F(SettingsTest, OptionsDefaultsAndReadOnlyConfiguration) {
  TXmApplication::Initialize(kGuid, rkFinal);
  const String file = BinFile(L"Settings\\KovSettingsTest.ini");
  WriteAll(file, "[\\]\r\nWriteProtected=1\r\n[\\Main\\]\r\nCount=abc\r\nKeep=1\r\n");
  const std::string before = ReadAll(file);
  {
    auto& options = GetAppOptions();
    // Starts with the opposite of the expected result, so the check fails if ChooseStorage does
    // not set it.
    bool created = true;
    options.ChooseStorage(created);
    EXPECT_FALSE(created);
    // The WriteProtected mark in the file turns into ptDiscard for the options.
    EXPECT_EQ(options.PersistenceType, ptDiscard);
    // The Def methods return the given default for a malformed value as well as for a missing one.
    // ReadInt64 raises an error for the same text.
    EXPECT_EQ(options.ReadInt64Def(L"Main", L"Count", 7), 7);
    EXPECT_EQ(options.ReadInt64Def(L"Main", L"Missing", 8), 8);
    EXPECT_EQ(options.ReadStringDef(L"Main", L"Keep", L"x"), L"1");
    EXPECT_THROW(options.ReadInt64(L"Main", L"Count"), EConvertError);
    // Unlike the store itself, the options drop a write silently under ptDiscard, so callers need
    // not check the type first.
    options.WriteString(L"Main", L"New", L"ignored");
    EXPECT_FALSE(options.DeleteKey(L"Main"));
    EXPECT_FALSE(options.ValueExists(L"Main", L"New"));
    EXPECT_EQ(ErrorOf([&] { options.SetPersistenceType(ptPreserveThenReadOnly); }), L"(no error)");
    // From here on changes are kept. The write before this call is not made up for, so New ends up
    // as "kept".
    options.SetPersistenceType(ptPreserve);
    options.WriteString(L"Main", L"New", L"kept");
    EXPECT_TRUE(options.DeleteKey(L"Other") == false);
  }
  FreeAppOptions();
  std::string after = ReadAll(file);
  // The file is written on closing, now without the mark, because the last persistence type was
  // ptPreserve.
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("New=kept"), std::string::npos);
  EXPECT_EQ(after.find("WriteProtected"), std::string::npos);

  // The options cannot be opened at all: the defaults still come back.
  HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  questions.answer = [] { return IDCANCEL; };
  auto& options = GetAppOptions();
  // Set directly, without ChooseStorage. The first read then has to open the locked file, and
  // after the cancelled question it falls back to the default of 9.
  options.StorageLocation = slPortableSingleUserSettings;
  EXPECT_EQ(options.ReadInt64Def(L"Main", L"Count", 9), 9);
  // Closed before TearDown, because a file held with share mode 0 cannot be deleted by Clean.
  CloseHandle(lock);
}

TEST_F(SettingsTest, RegistryOptionsRefuseReadOnlyType) {
  TXmApplication::Initialize(kGuid, rkFinal);
  // Both steps are needed to arrive at the registry store: an installed copy, and a configuration
  // under HKEY_CURRENT_USER with no INI file beside it.
  MakeInstalled(ExeFolder());
  MakeRegistryConfig(HKEY_CURRENT_USER);
  auto& options = GetAppOptions();
  bool created = true;
  options.ChooseStorage(created);
  ASSERT_STREQ(options.StoreClass()->ClassName, L"TXmRegistryConfig");
  EXPECT_EQ(ErrorOf([&] { options.SetPersistenceType(ptPreserveThenReadOnly); }),
            L"TXmRegistryConfig does not support slCurrentUserSettings as storage location for readonly configurations");
  // A refused type leaves the earlier one in force, so the options stay usable for the reads and
  // writes below.
  EXPECT_EQ(options.PersistenceType, ptPreserve);
  EXPECT_EQ(options.ReadStringDef(L"Main", L"Source", L""), L"hkcu");
  options.WriteInt64(L"Main", L"Number", 5);
  EXPECT_EQ(options.ReadInt64(L"Main", L"Number"), 5);
}

}  // namespace
