/*
 * Checks how the list of data types is built, stored and shown. MergeDataTypes takes a fresh set
 * of converters and the stored rows and yields one ordered list; WriteStoredDataTypes and
 * ReadStoredDataTypes carry that list through a settings store, and CheckedConverters picks out
 * the rows to show. The stores are in memory, so a test can also plant rows that are incomplete or
 * malformed.
 */
#include "app/OptionsDataTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MemorySettingsStore.h"
#include "inspector/DataInspectorConverters.h"

namespace {

using apptest::TMemorySettingsStore;

// Makes new converters on every call, because a merge takes the list over and a rename changes the
// converter's own TypeName.
std::vector<std::unique_ptr<TDataTypeConverter>> BuiltIns() {
  std::vector<std::unique_ptr<TDataTypeConverter>> list;
  for (TDataTypeConverterFactory make : BuiltInDataTypeConverters()) list.push_back(make());
  return list;
}

// The built-in list followed by two converters of one class, as plug-in
// types all are.
std::vector<std::unique_ptr<TDataTypeConverter>> WithTwoOfOneClass() {
  // TUInt16Converter now occurs three times, as "UInt16", "Plug A" and "Plug B", so the class name
  // alone no longer identifies a row. The list grows from 27 to 29.
  auto list = BuiltIns();
  for (const wchar_t* name : {L"Plug A", L"Plug B"}) {
    auto c = std::make_unique<TUInt16Converter>();
    c->TypeName = name;
    list.push_back(std::move(c));
  }
  return list;
}

// Collects the current names, so a renamed row shows its new name and not its DefaultName.
std::vector<String> Names(const TDataTypeRows& rows) {
  std::vector<String> names;
  for (const auto& r : rows) names.push_back(r.Converter->TypeName);
  return names;
}

TEST(OptionsDataTypes, TheDefaultListHasTheTwentySevenTypesInOrderAllChecked) {
  TDataTypeRows rows = MergeDataTypes(BuiltIns(), {});
  ASSERT_EQ(rows.size(), 27u);
  const std::vector<String> classes = {
      L"TBinaryConverter",        L"TInt8Converter",        L"TUInt8Converter",        L"TInt16Converter",
      L"TUInt16Converter",        L"TInt24Converter",       L"TUInt24Converter",       L"TInt32Converter",
      L"TUInt32Converter",        L"TInt64Converter",       L"TUInt64Converter",       L"TAnsiCharConverter",
      L"TWideCharConverter",      L"TUTF8CodePointConverter", L"TSingleConverter",     L"TDoubleConverter",
      L"TOLETIMEConverter",       L"TFILETIMEConverter",    L"TDOSDateConverter",      L"TDOSTimeConverter",
      L"TDOSTimeDateConverter",   L"TTime32_tConverter",    L"TTime64_tConverter",     L"TGUIDConverter",
      L"Tx86_16AssemblyConverter", L"Tx86_32AssemblyConverter", L"Tx86_64AssemblyConverter"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(ConverterClassName(*rows[i].Converter), classes[i]) << i;
    EXPECT_TRUE(rows[i].Checked) << i;
    // Nothing stored means nothing renamed, so both names agree.
    EXPECT_EQ(rows[i].DefaultName, rows[i].Converter->TypeName) << i;
  }
}

TEST(OptionsDataTypes, StoredRowsComeFirstInTheirOrderRenamedUnknownSkippedLeftoversAppendedChecked) {
  const std::vector<TStoredDataType> stored = {
      {L"TDoubleConverter", L"", L"Real", false},
      {L"TNoSuchConverter", L"", L"Gone", true},
      {L"TUInt16Converter", L"Plug B", L"", false},  // the second of the class, by its default name
      {L"TInt8Converter", L"", L"", true},
      {L"TInt8Converter", L"", L"Twice", true},      // the class is used up
      {L"TUInt16Converter", L"", L"Word", true},     // the first of the class still free
  };
  TDataTypeRows rows = MergeDataTypes(WithTwoOfOneClass(), stored);
  // Four of the six stored rows find a converter, and the 25 left over follow from index 4, so no
  // converter is lost or doubled.
  ASSERT_EQ(rows.size(), 29u);
  EXPECT_EQ(ConverterClassName(*rows[0].Converter), L"TDoubleConverter");
  EXPECT_EQ(rows[0].Converter->TypeName, L"Real");
  // A rename leaves DefaultName alone, which is what a stored row is matched by when several
  // converters share a class.
  EXPECT_EQ(rows[0].DefaultName, L"Double (float64)");
  EXPECT_FALSE(rows[0].Checked);
  EXPECT_EQ(rows[1].Converter->TypeName, L"Plug B");
  EXPECT_FALSE(rows[1].Checked);
  // An empty stored name keeps the converter's default name.
  EXPECT_EQ(rows[2].Converter->TypeName, L"Int8");
  EXPECT_EQ(rows[3].Converter->TypeName, L"Word");
  EXPECT_EQ(rows[3].DefaultName, L"UInt16");
  // The rest in their default order, checked; the other plug-in type last.
  EXPECT_EQ(rows[4].Converter->TypeName, L"Binary (8 bit)");
  EXPECT_EQ(rows.back().Converter->TypeName, L"Plug A");
  for (size_t i = 4; i < rows.size(); ++i) EXPECT_TRUE(rows[i].Checked) << i;
  std::vector<String> names = Names(rows);
  EXPECT_EQ(std::count(names.begin(), names.end(), L"Int8"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), L"Double (float64)"), 0);
}

TEST(OptionsDataTypes, WrittenRowsReadBackToTheSameList) {
  TDataTypeRows rows = MergeDataTypes(WithTwoOfOneClass(), {});
  // With "Plug B" first, the round trip depends on its default name being stored: matched by class
  // alone, that row would take the built-in "UInt16", which comes earlier in the fresh list.
  std::swap(rows[0], rows[28]);  // "Plug B" first, "Binary" last
  rows[1].Converter->TypeName = L"Byte (signed)";
  rows[2].Checked = false;
  TMemorySettingsStore store;
  WriteStoredDataTypes(store, rows);
  TDataTypeRows again = MergeDataTypes(WithTwoOfOneClass(), ReadStoredDataTypes(store));
  EXPECT_EQ(Names(again), Names(rows));
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(again[i].Checked, rows[i].Checked) << i;
  EXPECT_EQ(again[1].DefaultName, L"Int8");
}

TEST(OptionsDataTypes, ReadingSkipsBadRowsAndTakesDefaultsForMissingValues) {
  TMemorySettingsStore store;
  const String root = L"\\DataInspector\\DataTypeConverters\\";
  // Of the four rows counted, Item0 and Item2 survive. Item1 has no class name and is dropped
  // without ending the list, and the unreadable Checked of Item2 falls back to true.
  store.Put(root, L"Count", L"4");
  store.Put(root + L"Item0\\", L"ClassName", L"TGUIDConverter");
  store.Put(root + L"Item1\\", L"Name", L"no class");
  store.Put(root + L"Item2\\", L"ClassName", L"TInt8Converter");
  store.Put(root + L"Item2\\", L"Checked", L"not a number");
  // Item3 is missing altogether.
  EXPECT_EQ(ReadStoredDataTypes(store), (std::vector<TStoredDataType>{{L"TGUIDConverter", L"", L"", true},
                                                                      {L"TInt8Converter", L"", L"", true}}));
  // A forged count is not followed to its end, a bad one reads nothing.
  store.Put(root, L"Count", L"9223372036854775807");
  // The count is now the largest int64_t, yet the result is the same two rows.
  EXPECT_EQ(ReadStoredDataTypes(store).size(), 2u);
  store.Put(root, L"Count", L"x");
  EXPECT_TRUE(ReadStoredDataTypes(store).empty());
  TMemorySettingsStore empty;
  EXPECT_TRUE(ReadStoredDataTypes(empty).empty());
}

TEST(OptionsDataTypes, CheckedConvertersFollowTheListOrder) {
  // The one stored row puts GUID at index 0 and the leftovers start with Binary at index 1;
  // unchecking from index 2 on leaves just these two.
  TDataTypeRows rows = MergeDataTypes(BuiltIns(), {{L"TGUIDConverter", L"", L"", true}});
  for (size_t i = 2; i < rows.size(); ++i) rows[i].Checked = false;
  // These are bare pointers to the converters in rows, so rows has to outlive them.
  std::vector<const TDataTypeConverter*> shown = CheckedConverters(rows);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->TypeName, L"GUID");
  EXPECT_EQ(shown[1]->TypeName, L"Binary (8 bit)");
}

}  // namespace
