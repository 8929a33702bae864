// The plug-in DLLs for real: this program lives in a folder with the four
// test libraries in the "Plugins" folder beside it, loaded the way Kov.exe
// loads its plug-ins at start.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

#include "InspectorTestUtil.h"
#include "gui/GuiTestUtil.h"
#include "inspector/DataInspectorPluginLoader.h"
#include "inspector/plugins/TestPluginApi.h"

namespace {

// GetModuleHandleW finds a DLL that is already loaded; it neither loads one nor raises its
// reference count. A non-null result therefore shows that the library stayed loaded, while null
// means it is not loaded or lacks the counters export.
TestPluginCounters* CountersOf(const wchar_t* dll) {
  HMODULE m = GetModuleHandleW((ProgramFolder() + L"Plugins\\" + dll).c_str());
  if (!m) return nullptr;
  auto get = reinterpret_cast<TestPluginCounters* (*)()>(
      reinterpret_cast<void*>(GetProcAddress(m, "GetTestPluginCounters")));
  return get ? get() : nullptr;
}

// The program's plug-ins, loaded once for all tests (as at start).
class PluginDlls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    guitest::TExceptionCatcher catcher;
    LoadConverterPlugins();
    // Copied to the heap because the catcher ends with this function, while the tests read the
    // messages later.
    errors_ = new std::vector<String>(catcher.Messages);
  }
  static void TearDownTestSuite() {
    FreeConverterPlugins();
    delete errors_;
  }
  // The descriptor of the type with this name.
  std::unique_ptr<TDataTypeConverterPlugin> Make(const char* name) {
    // Searched by name because a descriptor's index depends on the order in which the folder lists
    // its files. Each probe makes a real instance, so a search also moves the libraries' counters.
    // A type whose creation throws is skipped and ends up as null.
    for (int i = 0; i < PluginManager->GetConverterCount(); ++i) {
      try {
        auto c = PluginManager->CreateConverter(i);
        if (Narrow(c->TypeName) == name) return c;
      } catch (const EDTCInitFailed&) {
      }
    }
    return nullptr;
  }
  static std::vector<String>* errors_;
};
std::vector<String>* PluginDlls::errors_ = nullptr;

TEST_F(PluginDlls, EachBadLibraryGivesOneErrorAndTheOthersLoad) {
  ASSERT_NE(PluginManager, nullptr);
  ASSERT_EQ(errors_->size(), 2u);
  for (const String& e : *errors_)
    EXPECT_EQ(Narrow(e), "The call of the dynamically loaded plugin-function GetDataTypeConverters failed.");
  // Three descriptors and one, whatever order the folder lists the files in.
  ASSERT_EQ(PluginManager->GetConverterCount(), 4);
  // A multiset ignores the load order but keeps duplicates, so a descriptor that turned up twice
  // would not pass.
  std::multiset<std::string> outcomes;
  for (int i = 0; i < 4; ++i) {
    try {
      outcomes.insert(Narrow(PluginManager->CreateConverter(i)->TypeName));
    } catch (const EDTCInitFailed& e) {
      outcomes.insert(Narrow(e.Message));
    }
  }
  EXPECT_EQ(outcomes, (std::multiset<std::string>{"Plug32", "PlugVar",
                                                  "The data type width 2 is not supported.",
                                                  "The initialization of the data type converter  failed."}));
  // Every library stays loaded, also those that failed.
  for (const wchar_t* dll : {L"plugin_a_noexport.dll", L"plugin_b_three.dll", L"plugin_c_exportfails.dll",
                             L"plugin_d_width2.dll"})
    EXPECT_NE(CountersOf(dll), nullptr) << Narrow(dll);
  // The failing export is called once and not tried again; the library without the export has
  // nothing to call.
  EXPECT_EQ(CountersOf(L"plugin_c_exportfails.dll")->GetDataTypeConverters, 1);
  EXPECT_EQ(CountersOf(L"plugin_a_noexport.dll")->GetDataTypeConverters, 0);
}

TEST_F(PluginDlls, AMissingFolderGivesNoDescriptorsAndNoMessage) {
  guitest::TExceptionCatcher catcher;
  TWindowsPluginLoader loader(ProgramFolder() + L"NoSuchFolder");
  TPluginManager manager(loader, [](const Exception& e) { Application->HandleException(&e); });
  EXPECT_EQ(manager.GetConverterCount(), 0);
  EXPECT_TRUE(catcher.Messages.empty());
}

TEST_F(PluginDlls, CreateCloneAndDestroyReachTheLibrary) {
  TestPluginCounters* three = CountersOf(L"plugin_b_three.dll");
  TestPluginCounters* width2 = CountersOf(L"plugin_d_width2.dll");
  ASSERT_TRUE(three && width2);
  // The counters live in the DLL and carry over between tests, so the checks compare with a
  // starting value instead of zero.
  const int live = three->Live;
  {
    auto original = Make("Plug32");
    ASSERT_NE(original, nullptr);
    // Emptied so that the log holds just the clone's calls: C for create, then A for assign.
    three->LogLength = 0;
    auto clone = original->Clone();
    auto* copy = static_cast<TDataTypeConverterPlugin*>(clone.get());
    EXPECT_EQ(std::string(three->Log, three->LogLength), "CA");
    EXPECT_EQ(three->LastAssignDest, copy->Converter);
    EXPECT_EQ(three->LastAssignSource, original->Converter);
    EXPECT_EQ(three->Live, live + 2);
  }
  EXPECT_EQ(three->Live, live);
  // A width the program does not know: the instance made is destroyed.
  EXPECT_EQ(width2->Live, 0);
  // Creation throws for width 2 before the name can be compared, so the search ends in null. The
  // destroy count is checked as above zero, not as one, because other searches add to it.
  EXPECT_EQ(Make("Wide2"), nullptr);
  EXPECT_EQ(width2->Live, 0);
  EXPECT_GT(width2->DestroyConverter, 0);
}

TEST_F(PluginDlls, ConversionsAndStepsThroughTheLibrary) {
  auto fixed = Make("Plug32");
  auto variable = Make("PlugVar");
  ASSERT_TRUE(fixed && variable);
  TDataInspector inspector;
  inspector.AddDataTypeConverter(*fixed);
  inspector.AddDataTypeConverter(*variable);
  // Little-endian 02 01 00 00 is 0x102 = 258; big-endian it is 0x02010000 = 33619968. The variable
  // type reads the first byte as a length, so 2 means 1 + 2 = 3 bytes used.
  inspector.SetData({0x02, 0x01, 0x00, 0x00, 0xEE}, 0);
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(0)), "258");
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(1)), "n=2");
  EXPECT_EQ(inspector.GetConvertedDataByteCount(1), 3);
  inspector.SetByteOrder(boBigEndian);
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(0)), "33619968");
  inspector.SetIntegerDisplay(idHexUpperCase);
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(0)), "$2010000");

  String s;
  int32_t n = 0;
  try {
    fixed->BytesToStr(s, {0x0A, 0xFF}, idDecimal, n);
    ADD_FAILURE() << "converted";
  } catch (const EDTCInvalidConversion& e) {
    EXPECT_EQ(Narrow(e.Message), "The bytes \"0A FF\" cannot be converted into a valid value of type \"Plug32\"");
  }
  int64_t to = 0;
  // The fixed type steps by its size, 8 + 4 = 12, without looking at data; the variable one adds
  // its length byte and three payload bytes, also 4.
  EXPECT_TRUE(fixed->GetNextItemOffset({}, 0, 8, 100, to));
  EXPECT_EQ(to, 12);
  EXPECT_EQ(variable->SupportedNavigation(), NavigationSet(inNext));
  EXPECT_TRUE(variable->GetNextItemOffset({0x03, 1, 2, 3, 9}, 0, 8, 100, to));
  EXPECT_EQ(to, 12);
}

}  // namespace
