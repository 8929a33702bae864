// Converter plug-ins, fed in-process: the same test libraries the Windows
// build turns into DLLs, compiled here into namespaces, and a misbehaving
// one whose answers each test chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/DataInspectorPlugins.h"
#include "inspector/plugins/TestPluginApi.h"

using TestPluginDescriptor = TDataTypeConverterPluginInterface;
#define PLUGIN_EXPORT

namespace three {
// The same implementation is included once per namespace, and the kind decides how that copy
// behaves. Each copy thus gets its own counters and its own GetDataTypeConverters, and the #undef
// after it lets the next block define the kind again.
#define TEST_PLUGIN_KIND TEST_PLUGIN_THREE
#include "inspector/plugins/TestPluginImpl.inc"
#undef TEST_PLUGIN_KIND
}  // namespace three
namespace fails {
#define TEST_PLUGIN_KIND TEST_PLUGIN_EXPORT_FAILS
#include "inspector/plugins/TestPluginImpl.inc"
#undef TEST_PLUGIN_KIND
}  // namespace fails
namespace width2 {
#define TEST_PLUGIN_KIND TEST_PLUGIN_WIDTH2
#include "inspector/plugins/TestPluginImpl.inc"
#undef TEST_PLUGIN_KIND
}  // namespace width2

namespace {

const char* const kExportFailed = "The call of the dynamically loaded plugin-function GetDataTypeConverters failed.";

// Libraries by name; a null export stands for a library without it.
class TFakeLoader : public TPluginLoader {
 public:
  // The order here is the order of loading, which gives the descriptors fixed indexes that the
  // tests can rely on. Loaded records each request, also those answered with null.
  std::vector<std::pair<String, TGetDataTypeConvertersFunc>> Libraries;
  std::vector<String> Loaded;
  std::vector<String> FindLibraries() override {
    std::vector<String> names;
    for (auto& l : Libraries) names.push_back(l.first);
    return names;
  }
  TGetDataTypeConvertersFunc LoadExport(const String& library) override {
    Loaded.push_back(library);
    for (auto& l : Libraries)
      if (l.first == library) return l.second;
    return nullptr;
  }
};

// The handler captures this, so a TErrors object must outlive any manager that may still call it.
// The tests declare it before the manager for that reason.
struct TErrors {
  std::vector<std::string> Messages;
  TPluginManager::TErrorHandler Handler() {
    return [this](const Exception& e) { Messages.push_back(Narrow(e.Message)); };
  }
};

// The counters are globals of their namespaces and would otherwise carry counts from one test into
// the next.
void ResetCounters() {
  three::counters = {};
  fails::counters = {};
  width2::counters = {};
}

std::string Log(const TestPluginCounters& c) { return std::string(c.Log, static_cast<size_t>(c.LogLength)); }

class Plugins : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCounters();
    loader_.Libraries = {{L"a_noexport.dll", nullptr},
                         {L"b_three.dll", three::GetDataTypeConverters},
                         {L"c_fails.dll", fails::GetDataTypeConverters},
                         {L"d_width2.dll", width2::GetDataTypeConverters}};
    // The constructor already loads the libraries and reports their errors, so the counters must
    // be reset and the fake list filled before this line.
    manager_ = std::make_unique<TPluginManager>(loader_, errors_.Handler());
  }
  void TearDown() override {
    // Converters made in a test are locals of its body and are gone by now, so a count above zero
    // means that a create was not matched by a destroy.
    manager_.reset();
    EXPECT_EQ(three::counters.Live, 0) << "instances left behind";
    EXPECT_EQ(width2::counters.Live, 0) << "instances left behind";
  }
  std::unique_ptr<TDataTypeConverterPlugin> Make(int index) { return manager_->CreateConverter(index); }

  TFakeLoader loader_;
  TErrors errors_;
  std::unique_ptr<TPluginManager> manager_;
};

// All four libraries are asked, though the first and third fail: one has no export, the other
// reports failure from its single call. Valid indexes run from 0 to 3, so 4 and -1 both throw.
TEST_F(Plugins, EachFailingLibraryIsReportedOnceAndTheOthersStillLoad) {
  EXPECT_EQ(loader_.Loaded.size(), 4u);
  ASSERT_EQ(errors_.Messages.size(), 2u);
  EXPECT_EQ(errors_.Messages[0], kExportFailed);
  EXPECT_EQ(errors_.Messages[1], kExportFailed);
  EXPECT_EQ(fails::counters.GetDataTypeConverters, 1);
  // Three descriptors from the second library, then the fourth library's one.
  ASSERT_EQ(manager_->GetConverterCount(), 4);
  EXPECT_EQ(Narrow(Make(0)->TypeName), "Plug32");
  EXPECT_EQ(Narrow(Make(1)->TypeName), "PlugVar");
  EXPECT_THROW(Make(4), EListError);
  EXPECT_THROW(Make(-1), EListError);
}

TEST_F(Plugins, NoLibrariesGiveNoDescriptorsAndNoMessage) {
  TFakeLoader none;
  TErrors errors;
  TPluginManager empty(none, errors.Handler());
  EXPECT_EQ(empty.GetConverterCount(), 0);
  EXPECT_TRUE(errors.Messages.empty());
}

TEST_F(Plugins, DefaultListHasThePluginTypesAfterTheBuiltInOnesAndSkipsThoseThatFail) {
  TErrors errors;
  auto list = CreateDefaultConverters(manager_.get(), errors.Handler());
  const size_t builtIn = BuiltInDataTypeConverters().size();
  ASSERT_EQ(builtIn, 27u);
  // Of the four plug-in descriptors two fail to initialize, so 27 + 2 = 29 types remain and the
  // plug-in types take the places 27 and 28. Each failure goes to the handler given here, not to
  // the one the manager got.
  ASSERT_EQ(list.size(), builtIn + 2);
  EXPECT_EQ(Narrow(list[0]->TypeName), "Binary (8 bit)");
  EXPECT_EQ(Narrow(list[26]->TypeName), "Disassembly (x86-64)");
  EXPECT_EQ(Narrow(list[27]->TypeName), "Plug32");
  EXPECT_EQ(Narrow(list[28]->TypeName), "PlugVar");
  // The refused type (no name: an empty one) and the width-2 type.
  ASSERT_EQ(errors.Messages.size(), 2u);
  EXPECT_EQ(errors.Messages[0], "The initialization of the data type converter  failed.");
  EXPECT_EQ(errors.Messages[1], "The data type width 2 is not supported.");
}

// Ownership starts with a successful create. A refused create hands over no instance, so there is
// nothing to destroy; the width is judged after the create succeeded, so that instance has to be
// given back before the exception leaves.
TEST_F(Plugins, ARefusedInstanceIsNotDestroyedAndAnUnsupportedWidthIs) {
  EXPECT_EQ(MessageOf<EDTCInitFailed>([&] { Make(2); }), "The initialization of the data type converter  failed.");
  EXPECT_EQ(three::counters.CreateConverter, 1);
  EXPECT_EQ(three::counters.DestroyConverter, 0);

  void* created = nullptr;
  EXPECT_EQ(MessageOf<EDTCInitFailed>([&] { Make(3); }), "The data type width 2 is not supported.");
  created = width2::counters.LastCreated;
  EXPECT_EQ(width2::counters.DestroyConverter, 1);
  EXPECT_EQ(width2::counters.LastDestroyed, created);
}

TEST_F(Plugins, ACloneHasAnInstanceOfItsOwnMadeThenAssignedFromTheOriginal) {
  auto original = Make(0);
  // The new name exists just in the program's object, not in the library, so finding it in the
  // clone shows that the object's own fields are copied as well.
  original->TypeName = L"Renamed";
  void* old = original->Converter;
  // Drops the entry for the original's create, so the log shows the clone's calls alone.
  three::counters.LogLength = 0;
  std::unique_ptr<TDataTypeConverter> clone = original->Clone();
  auto* copy = dynamic_cast<TDataTypeConverterPlugin*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Log(three::counters), "CA");
  EXPECT_NE(copy->Converter, old);
  EXPECT_EQ(three::counters.LastAssignDest, copy->Converter);
  EXPECT_EQ(three::counters.LastAssignSource, old);
  EXPECT_EQ(three::counters.Live, 2);
  EXPECT_EQ(Narrow(copy->TypeName), "Renamed");
  EXPECT_EQ(copy->TypeSize(), 4);
  EXPECT_EQ(copy->SupportedByteOrders(), boBoth);
  clone.reset();
  EXPECT_EQ(three::counters.Live, 1);
}

TEST_F(Plugins, ConversionsInBothDirectionsAndBothByteOrders) {
  auto c = Make(0);
  TDataInspector inspector;
  inspector.AddDataTypeConverter(*c);
  inspector.SetData(Hex("01 02 03 04 05"), 0);
  // Four of the five bytes are used: little-endian 01 02 03 04 is 0x04030201 = 67305985, and
  // big-endian it is 0x01020304 = 16909060.
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(0)), "67305985");
  EXPECT_EQ(inspector.GetConvertedDataByteCount(0), 4);
  inspector.SetByteOrder(boBigEndian);
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(0)), "16909060");
  inspector.SetIntegerDisplay(idHexLowerCase);
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(0)), "$1020304");

  TBytes bytes;
  c->StrToBytes(bytes, L"300", idDecimal);
  // 300 is 0x12C, which gives 2C 01 00 00: the converter itself works in little-endian order, and
  // the inspector does the swapping.
  EXPECT_EQ(ToHex(bytes), "2C 01 00 00");
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c->StrToBytes(bytes, L"abc", idDecimal); }),
            "\"abc\" is not a valid \"Plug32\"-value");
  // A failed conversion empties the output, so the bytes of the earlier 300 do not linger.
  EXPECT_TRUE(bytes.empty());
  // The inspector's edit: the plug-in's bytes, put into big-endian order.
  inspector.SetIntegerDisplay(idDecimal);
  inspector.SetDataAsStr(0, L"258");
  // 258 is 0x102, here with the high byte first. The edit replaces the whole data, so the former
  // fifth byte is gone too.
  EXPECT_EQ(ToHex(inspector.Data()), "00 00 01 02");
}

TEST_F(Plugins, AFailedConversionNamesTheBytesInUpperCaseHex) {
  auto c = Make(0);
  String s;
  // Starts at 99 so that the zero checked below must have been written by the failing call.
  int32_t n = 99;
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c->BytesToStr(s, Hex("0A FF"), idDecimal, n); }),
            "The bytes \"0A FF\" cannot be converted into a valid value of type \"Plug32\"");
  EXPECT_EQ(n, 0);
  // The variable type's failure claims -7 consumed bytes: not believed.
  auto v = Make(1);
  n = 99;
  EXPECT_THROW(v->BytesToStr(s, Hex("00"), idDecimal, n), EDTCInvalidConversion);
  EXPECT_EQ(n, 0);
}

TEST_F(Plugins, FixedTypesStepByTheirSizeAndVariableOnesOnlyToTheNextItem) {
  auto fixed = Make(0);
  auto variable = Make(1);
  EXPECT_FALSE(fixed->IsVariableWidth());
  EXPECT_EQ(fixed->SupportedNavigation(), inAll);
  int64_t to = 0;
  EXPECT_TRUE(fixed->GetNextItemOffset({}, 0, 10, 100, to));
  EXPECT_EQ(to, 14);
  // The last item is the last whole one before the limit: (100 - 10) / 4 gives 22 items, so it
  // starts at 10 + 21 * 4 = 94 and ends at 98.
  EXPECT_TRUE(fixed->GetLastItemOffset({}, 0, 10, 100, to));
  EXPECT_EQ(to, 94);

  EXPECT_TRUE(variable->IsVariableWidth());
  EXPECT_EQ(variable->SupportedNavigation(), NavigationSet(inNext));
  // Index 1 in the data stands for offset 50. Its length byte 03 makes an item of 1 + 3 = 4 bytes,
  // so the next one starts at 54. A step that fails leaves the target at the starting offset.
  const TBytes data = Hex("AA 03 01 02 03 04");
  EXPECT_TRUE(variable->GetNextItemOffset(data, 1, 50, 100, to));
  EXPECT_EQ(to, 54);
  EXPECT_FALSE(variable->GetPreviousItemOffset(data, 1, 50, 100, to));
  EXPECT_EQ(to, 50);
  // An item the window cannot hold is no step.
  EXPECT_FALSE(variable->GetNextItemOffset(Hex("09 01"), 0, 50, 100, to));
  EXPECT_EQ(to, 50);
}

// ---------------------------------------------------------------------------
// A library that answers as each test says.
namespace bad {

// The defaults describe a plug-in that behaves, so a test changes just the answers it is about.
// Width 1 makes a fixed type and 0 a variable one. A result of 0 from the conversions means
// success, unlike the library export, where the functions below return 1 for it.
struct TBehaviour {
  const char16_t* Name = u"Bad";
  int32_t Width = 1;
  int32_t TypeSize = 4;
  int32_t BytesResult = 0;
  int32_t Consumed = 1;
  bool NullText = false;
  int32_t StrResult = 0;
  int32_t StrCount = 1;
  bool NullBytes = false;
};
TBehaviour behaviour;
int live = 0;
char16_t text[] = u"ok";
uint8_t byte = 0x42;

void* Create(void*, const char16_t** name, int32_t* width, int32_t* size, uint8_t* orders) {
  *name = behaviour.Name;
  *width = behaviour.Width;
  *size = behaviour.TypeSize;
  *orders = 0xFF;  // bits beyond the two orders mean nothing
  ++live;
  // Every instance gets the same non-null address, as the tests need a count of instances and not
  // their identity.
  return &live;
}
void Destroy(void*) { --live; }
void Assign(void*, void*) {}
void Order(void*, uint8_t*, int32_t, int32_t) {}
int32_t ToStr(void*, const uint8_t*, int32_t, int32_t, int32_t* consumed, const char16_t** out) {
  *consumed = behaviour.Consumed;
  *out = behaviour.NullText ? nullptr : text;
  return behaviour.BytesResult;
}
int32_t ToBytes(void*, const char16_t*, int32_t, const uint8_t** out, int32_t* count) {
  *out = behaviour.NullBytes ? nullptr : &byte;
  *count = behaviour.StrCount;
  return behaviour.StrResult;
}

// Filled by position, so the functions must stay in the order of the interface's fields.
const TDataTypeConverterPluginInterface kGood = {nullptr, Create, Destroy, Assign, Order, ToStr, ToBytes};

}  // namespace bad

class MisbehavingPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    bad::behaviour = {};
    bad::live = 0;
  }
  // Runs after each test, so an instance that was created and then refused must have been
  // destroyed as well.
  void TearDown() override { EXPECT_EQ(bad::live, 0); }
};

TEST_F(MisbehavingPlugin, ANullNameIsAnEmptyName) {
  bad::behaviour.Name = nullptr;
  auto c = CreateDataTypeConverterPlugin(bad::kGood);
  EXPECT_TRUE(c->TypeName.empty());
  EXPECT_EQ(c->SupportedByteOrders(), boBoth);
}

// The plug-in reports success in each case, yet the count or text it hands back cannot be true.
// The converter must turn that into a failed conversion with a consumed count of 0, since callers
// step through the data by that count.
TEST_F(MisbehavingPlugin, ImpossibleResultsOfBytesToStrFailTheConversion) {
  struct Case {
    const char* what;
    int32_t consumed;
    bool nullText;
    size_t bytes;
  };
  const Case cases[] = {
      {"nothing consumed (a stalled array step)", 0, false, 4},
      {"a negative count (a backward step)", -1, false, 4},
      {"more than was given", 5, false, 4},
      {"success without a text", 4, true, 4},
      {"success without any byte", 1, false, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    bad::behaviour.Consumed = t.consumed;
    bad::behaviour.NullText = t.nullText;
    auto c = CreateDataTypeConverterPlugin(bad::kGood);
    String s;
    int32_t n = 99;
    const TBytes bytes(t.bytes, 0x0A);
    EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c->BytesToStr(s, bytes, idDecimal, n); }),
              "The bytes \"" + ToHex(bytes) + "\" cannot be converted into a valid value of type \"Bad\"");
    EXPECT_EQ(n, 0);
    int64_t to = 0;
    // The width is read at creation, so it is 0 just long enough to make a variable type and then
    // goes back to 1 for the next round. A variable type finds its step by converting, so the same
    // bad answer must stop it at offset 10; a fixed one would step by its size.
    bad::behaviour.Width = 0;
    auto v = CreateDataTypeConverterPlugin(bad::kGood);
    bad::behaviour.Width = 1;
    EXPECT_FALSE(v->GetNextItemOffset(bytes, 0, 10, 100, to));
    EXPECT_EQ(to, 10);
  }
}

TEST_F(MisbehavingPlugin, ImpossibleResultsOfStrToBytesFailTheConversion) {
  struct Case {
    const char* what;
    int32_t count;
    bool nullBytes;
  };
  const Case cases[] = {{"a negative count", -3, false}, {"no buffer for one byte", 1, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    bad::behaviour.StrCount = t.count;
    bad::behaviour.NullBytes = t.nullBytes;
    auto c = CreateDataTypeConverterPlugin(bad::kGood);
    TBytes bytes{1, 2};
    EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c->StrToBytes(bytes, L"7", idDecimal); }),
              "\"7\" is not a valid \"Bad\"-value");
  }
  // No bytes at all may come without a buffer.
  bad::behaviour.StrCount = 0;
  // A null buffer is wrong only together with a count above zero. The byte put in beforehand shows
  // that the output is really emptied.
  bad::behaviour.NullBytes = true;
  auto c = CreateDataTypeConverterPlugin(bad::kGood);
  TBytes bytes{1};
  c->StrToBytes(bytes, L"", idDecimal);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(MisbehavingPlugin, UnusableTypeSizesAreRefusedAndTheInstanceIsDestroyed) {
  // One value below zero and one just above the maximum. The size becomes known through the create
  // call, so the instance already exists when it is refused; TearDown checks that it was
  // destroyed.
  for (int32_t size : {-1, MaxPluginTypeSize + 1}) {
    bad::behaviour.TypeSize = size;
    EXPECT_EQ(MessageOf<EDTCInitFailed>([] { CreateDataTypeConverterPlugin(bad::kGood); }),
              "The initialization of the data type converter Bad failed.");
  }
}

int32_t NullArrayWithCount(const TDataTypeConverterPluginInterface** out, int32_t* count) {
  *out = nullptr;
  *count = 2;
  return 1;
}
int32_t MissingFunction(const TDataTypeConverterPluginInterface** out, int32_t* count) {
  // Static because the caller reads the array through the pointer after this function has
  // returned.
  static TDataTypeConverterPluginInterface d[2];
  d[0] = bad::kGood;
  d[1] = bad::kGood;
  // The first descriptor is complete, so the test can tell a library skipped whole from one that
  // loses just its faulty entry.
  d[1].AssignConverter = nullptr;
  *out = d;
  *count = 2;
  return 1;
}
int32_t NoneAtAll(const TDataTypeConverterPluginInterface** out, int32_t* count) {
  *out = nullptr;
  *count = -5;
  return 1;
}
int32_t Good(const TDataTypeConverterPluginInterface** out, int32_t* count) {
  *out = &bad::kGood;
  *count = 1;
  return 1;
}

TEST_F(MisbehavingPlugin, ALibraryWithUnusableDescriptorsIsSkippedWhole) {
  TFakeLoader loader;
  loader.Libraries = {{L"null array", NullArrayWithCount},
                      {L"null function", MissingFunction},
                      {L"negative count", NoneAtAll},
                      {L"good", Good}};
  TErrors errors;
  TPluginManager manager(loader, errors.Handler());
  // Two messages for four libraries: the null array and the missing function. The one descriptor
  // left comes from the last library, which shows that loading goes on after the failures.
  EXPECT_EQ(errors.Messages, (std::vector<std::string>{kExportFailed, kExportFailed}));
  ASSERT_EQ(manager.GetConverterCount(), 1);
  EXPECT_EQ(Narrow(manager.CreateConverter(0)->TypeName), "Bad");
  // A descriptor with a function missing cannot be made into a converter.
  TDataTypeConverterPluginInterface d = bad::kGood;
  d.ChangeByteOrder = nullptr;
  EXPECT_THROW(CreateDataTypeConverterPlugin(d), EDTCInitFailed);
}

}  // namespace
