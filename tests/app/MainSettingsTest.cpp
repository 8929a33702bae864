/*
 * Checks how the main settings load from and save to an in-memory store that keeps each value as
 * text under a key path and a value name. Loading goes through one helper that fills a settings
 * object with stale values first, so a passing check shows that the load replaced them. Saving is
 * checked either by the texts left in the store or by loading them back and comparing. The
 * multiple-instances flag and the toolbar positions skip the settings object and go straight
 * between their own functions and the store. Tests build their own stores and share only the
 * constant line limits, so their order does not matter.
 */
#include "app/MainSettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/MemorySettingsStore.h"

namespace {

using apptest::TMemorySettingsStore;

// The expected values for Intel HEX lines rest on these numbers: a fresh store gives 32, a stored
// 33 also loads as 32, and 8 is kept. Change them together with those checks.
const TLineLengthLimits kIntelHex{1, 32, 32};
const TLineLengthLimits kSRecord{1, 16, 16};

TMainSettings Load(TMemorySettingsStore& store) {
  TMainSettings s;
  // Start from values a loading must replace.
  s.View.BytesPerRow = 7;
  // A load that appended to the list instead of replacing it would leave this entry behind and
  // break the count of 0 expected from a fresh store.
  s.RecentFiles.Add(L"C:\\stale.bin");
  s.SectorSizes.push_back({L"4096", 4096, true});
  LoadMainSettings(store, s, kIntelHex, kSRecord);
  return s;
}

TEST(MainSettings, AFreshStoreGivesTheDefaultsAndIsNotWritten) {
  TMemorySettingsStore store;
  TMainSettings s = Load(store);
  // The whole view is compared with a default-built one, then single fields with literals, because
  // a changed default in the type itself would pass the first check unnoticed.
  EXPECT_EQ(s.View, THexViewSettings());
  EXPECT_EQ(s.View.BytesPerRow, 16);
  EXPECT_EQ(s.View.OffsetBase, obHex);
  EXPECT_EQ(s.View.Charset, 0);
  EXPECT_EQ(s.View.ByteGroupSize, 1);
  EXPECT_EQ(s.View.Font.Name, L"Courier New");
  EXPECT_EQ(s.View.Font.Size, 10);
  EXPECT_TRUE(s.MakeBackupFiles);
  EXPECT_TRUE(s.DiskReadOnlyByDefault);
  EXPECT_EQ(s.RecentFiles.Count(), 0);
  EXPECT_TRUE(s.SectorSizes.empty());
  EXPECT_EQ(s.DefaultSectorSize, 512);
  EXPECT_EQ(s.IntelHexBytesPerLine, 32);
  EXPECT_EQ(s.Theme, L"Default");
  EXPECT_FALSE(s.ToolbarsLocked);
  // Loading must not write the defaults back, so the store still holds nothing.
  EXPECT_EQ(store.ValueCount(), 0u);
}

// One stored text each, and the value it loads as.
TEST(MainSettings, BadValuesLoadAsTheirDefaults) {
  using Get = std::function<int64_t(const TMainSettings&)>;
  // One row stores a single text and names the field to look at. Getters return int64_t so that
  // flags, enums, colours and sizes fit the same table; a flag compares as 0 or 1.
  struct Case {
    const wchar_t* Path;
    const wchar_t* Name;
    const wchar_t* Text;
    Get Value;
    int64_t Expected;
  };
  Get bytesPerRow = [](const TMainSettings& s) { return s.View.BytesPerRow; };
  Get groupSize = [](const TMainSettings& s) { return s.View.ByteGroupSize; };
  Get charset = [](const TMainSettings& s) { return s.View.Charset; };
  Get offsetBase = [](const TMainSettings& s) { return s.View.OffsetBase; };
  // Plain colours must fit in 24 bits: 305419896 is 0x12345678 and falls back to 0xBF0000.
  // Negative values pass only in part: -16777211 (0xFF000005) is kept, -16777185 (0xFF00001F) is
  // not.
  Get offsetFore = [](const TMainSettings& s) { return s.View.OffsetForeColor; };
  // Unlike the offset colour, this one accepts 536870911 (0x1FFFFFFF), which is also its default.
  // 16777216 is 0x1000000, the first value past 24 bits, and falls back to it.
  Get modifiedBack = [](const TMainSettings& s) { return s.View.ModifiedBackColor; };
  // The style is stored as two digits: "05" gives 5, while "10" and the overlong "0101" give the
  // default 0.
  Get modifiedStyle = [](const TMainSettings& s) { return s.View.ModifiedStyle; };
  // A stored 0 is a real choice here and must not be mistaken for a missing value, whose default
  // is 1; 256 is the first number past a byte.
  Get fontCharset = [](const TMainSettings& s) { return s.View.Font.Charset; };
  Get fontSize = [](const TMainSettings& s) { return s.View.Font.Size; };
  Get fontPitch = [](const TMainSettings& s) { return s.View.Font.Pitch; };
  Get fontStyle = [](const TMainSettings& s) { return s.View.Font.Style; };
  Get fitRows = [](const TMainSettings& s) { return s.View.FitRows; };
  Get backups = [](const TMainSettings& s) { return s.MakeBackupFiles; };
  Get diskAnswer = [](const TMainSettings& s) { return s.DocumentWindows.Answers.DiskWriteAccessWarning; };
  Get intelHex = [](const TMainSettings& s) { return s.IntelHexBytesPerLine; };
  Get scope = [](const TMainSettings& s) { return s.CompareScope; };
  Get sectorSize = [](const TMainSettings& s) { return s.DefaultSectorSize; };
  const wchar_t* root = L"\\";
  // Rows sit on both sides of a limit where there is one. For BytesPerRow, 4096 is kept while 0
  // and 4097 give 16, not the nearest allowed value; "$20" is read as hexadecimal and gives 32.
  const Case cases[] = {
      {root, L"BytesPerRow", L"99999999999", bytesPerRow, 16},
      {root, L"BytesPerRow", L"0", bytesPerRow, 16},
      {root, L"BytesPerRow", L"4097", bytesPerRow, 16},
      {root, L"BytesPerRow", L"sixteen", bytesPerRow, 16},
      {root, L"BytesPerRow", L"4096", bytesPerRow, 4096},
      {root, L"BytesPerRow", L"$20", bytesPerRow, 32},
      {root, L"ByteGroupSize", L"17", groupSize, 1},
      {root, L"ByteGroupSize", L"16", groupSize, 16},
      {root, L"Charset", L"4", charset, 0},
      {root, L"Charset", L"-1", charset, 0},
      {root, L"Charset", L"3", charset, 3},
      {root, L"OffsetBase", L"3", offsetBase, obHex},
      {root, L"OffsetBase", L"2", offsetBase, obOct},
      {root, L"OffsetForeColor", L"305419896", offsetFore, 0xBF0000},
      {root, L"OffsetForeColor", L"-16777211", offsetFore, -16777211},
      {root, L"OffsetForeColor", L"-16777185", offsetFore, 0xBF0000},
      {root, L"OffsetForeColor", L"536870911", offsetFore, 0xBF0000},
      {L"\\ModifiedAttributes", L"BackColor", L"536870911", modifiedBack, 536870911},
      {L"\\ModifiedAttributes", L"BackColor", L"16777216", modifiedBack, 536870911},
      {L"\\ModifiedAttributes", L"Style", L"05", modifiedStyle, 5},
      {L"\\ModifiedAttributes", L"Style", L"10", modifiedStyle, 0},
      {L"\\ModifiedAttributes", L"Style", L"0101", modifiedStyle, 0},
      {L"\\Font", L"Charset", L"256", fontCharset, 1},
      {L"\\Font", L"Charset", L"0", fontCharset, 0},
      {L"\\Font", L"Size", L"0", fontSize, 10},
      {L"\\Font", L"Size", L"-12", fontSize, 10},
      {L"\\Font", L"Size", L"12", fontSize, 12},
      {L"\\Font", L"Pitch", L"3", fontPitch, 0},
      {L"\\Font", L"Style", L"zz", fontStyle, 0},
      {root, L"FitRows", L"maybe", fitRows, 0},
      {root, L"MakeBackupFiles", L"0", backups, 0},
      {root, L"DiskWriteAccessWarningAutoAnswer", L"99", diskAnswer, 0},
      {root, L"DiskWriteAccessWarningAutoAnswer", L"1", diskAnswer, 1},
      {L"\\Export\\IntelHex", L"BytesPerLine", L"33", intelHex, 32},
      {L"\\Export\\IntelHex", L"BytesPerLine", L"8", intelHex, 8},
      {L"\\FormCompare\\RadioGroupScope", L"ItemIndex", L"2", scope, 0},
      {L"\\HistoryLists\\SectorSizes", L"DefaultSectorSize", L"0", sectorSize, 512},
      {L"\\HistoryLists\\SectorSizes", L"DefaultSectorSize", L"-512", sectorSize, 512},
      {L"\\HistoryLists\\SectorSizes", L"DefaultSectorSize", L"2048", sectorSize, 2048},
  };
  for (const Case& c : cases) {
    // A new store for each row keeps the text of one case from affecting the next.
    TMemorySettingsStore store;
    store.Put(c.Path, c.Name, c.Text);
    EXPECT_EQ(c.Value(Load(store)), c.Expected) << c.Path << L" " << c.Name << L"=" << c.Text;
  }
}

// Bad and good values share a key on purpose: ByteGroupSize sits beside the bad BytesPerRow, and
// the font name beside the bad font charset. A load that gave up on a key at its first bad value
// would lose them.
TEST(MainSettings, ABadValueLeavesEveryOtherValueLoaded) {
  TMemorySettingsStore store;
  store.Put(L"\\", L"BytesPerRow", L"99999999999");
  store.Put(L"\\Font", L"Charset", L"300");
  store.Put(L"\\", L"ByteGroupSize", L"4");
  store.Put(L"\\Font", L"Name", L"Consolas");
  store.Put(L"\\HistoryLists\\RecentFiles", L"Count", L"1");
  store.Put(L"\\HistoryLists\\RecentFiles", L"Item0", L"C:\\f.bin");
  store.Put(L"\\Toolbars", L"Locked", L"1");
  TMainSettings s = Load(store);
  EXPECT_EQ(s.View.BytesPerRow, 16);
  EXPECT_EQ(s.View.ByteGroupSize, 4);
  EXPECT_EQ(s.View.Font.Name, L"Consolas");
  EXPECT_EQ(s.RecentFiles.Items(), std::vector<String>{L"C:\\f.bin"});
  EXPECT_TRUE(s.ToolbarsLocked);
}

TEST(MainSettings, ListsDropBadEntriesStopAtAMissingOneAndAtTheirCapacity) {
  const wchar_t* key = L"\\HistoryLists\\RecentFiles";
  // Count is separate from the items really stored, so it can promise more or fewer than there
  // are. First is null where nothing should load.
  struct Case {
    const wchar_t* Count;
    std::vector<String> Items;  // Item0, Item1, ... (nullptr-free)
    size_t Loaded;
    const wchar_t* First;
  };
  // Two more than the list holds. The first ten are expected to stay, beginning with f0, so f10
  // and f11 are the ones left out.
  std::vector<String> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(L"C:\\f" + IntToStr(i));
  // In the first row Count says 3 but Item2 is missing, so reading ends with 2 entries. In the
  // second, Count 2 hides the stored Item2. In the last, the empty name and "c:\a" drop, leaving
  // "C:\A" and "C:\b".
  const Case cases[] = {
      {L"3", {L"C:\\a", L"C:\\b"}, 2, L"C:\\a"},
      {L"2", {L"C:\\a", L"C:\\b", L"C:\\c"}, 2, L"C:\\a"},
      // A count no list can hold, or none at all.
      {L"99999999999", twelve, 10, L"C:\\f0"},
      {L"2147483647", twelve, 10, L"C:\\f0"},
      {L"-3", {L"C:\\a"}, 0, nullptr},
      {L"lots", {L"C:\\a"}, 0, nullptr},
      // Empty names and letter-case duplicates drop; the rest goes on.
      {L"4", {L"", L"C:\\A", L"c:\\a", L"C:\\b"}, 2, L"C:\\A"},
  };
  for (const Case& c : cases) {
    TMemorySettingsStore store;
    store.Put(key, L"Count", c.Count);
    for (size_t i = 0; i < c.Items.size(); ++i) store.Put(key, L"Item" + IntToStr(i), c.Items[i]);
    TMainSettings s = Load(store);
    // Fatal on purpose: the check below reads element 0, which must not happen on a list that came
    // out empty.
    ASSERT_EQ(s.RecentFiles.Items().size(), c.Loaded) << c.Count;
    if (c.First) {
      EXPECT_EQ(s.RecentFiles.Items()[0], c.First) << c.Count;
    }
  }
}

TEST(MainSettings, DiskImagesAndSectorSizesDropEntriesWithUnusableSizes) {
  TMemorySettingsStore store;
  const wchar_t* images = L"\\HistoryLists\\RecentDiskImages";
  // Only entry 1 survives. Entry 0 has size 0, entry 2 has 4294967296, which is 2^32 and would
  // become 0 if cut to 32 bits, and entry 3 is not a number. The bad entry 0 must not stop the
  // reading of entry 1.
  store.Put(images, L"Count", L"4");
  store.Put(images, L"Filename0", L"C:\\zero.img");
  store.Put(images, L"SectorSize0", L"0");
  store.Put(images, L"Filename1", L"C:\\a.img");
  store.Put(images, L"SectorSize1", L"2048");
  store.Put(images, L"Filename2", L"C:\\huge.img");
  store.Put(images, L"SectorSize2", L"4294967296");
  store.Put(images, L"Filename3", L"C:\\b.img");
  store.Put(images, L"SectorSize3", L"not a number");
  const wchar_t* sizes = L"\\HistoryLists\\SectorSizes";
  store.Put(sizes, L"Count", L"3");
  store.Put(sizes, L"Caption0", L"1024 (my disk)");
  store.Put(sizes, L"SectorSize0", L"1024");
  store.Put(sizes, L"Caption1", L"0 (nothing)");
  store.Put(sizes, L"SectorSize1", L"0");
  // A size of 512 is usable in itself, but the caption says 520; this entry is expected to drop as
  // well.
  store.Put(sizes, L"Caption2", L"520");
  store.Put(sizes, L"SectorSize2", L"512");
  TMainSettings s = Load(store);
  // The extra parentheses are needed because the preprocessor would split the macro argument at
  // the comma inside the braces.
  EXPECT_EQ(s.RecentDiskImages.Items(), (std::vector<TDiskImageHistoryEntry>{{L"C:\\a.img", 2048}}));
  // The loaded entry carries true, the mark that makes a later save write it again.
  EXPECT_EQ(s.SectorSizes, (std::vector<TSectorSizeHistoryEntry>{{L"1024 (my disk)", 1024, true}}));
}

// Without Count the stored Caption0 is ignored and the list ends up empty, the stale entry
// included. The default size does not depend on the list: 4096 loads although no listed entry has
// it.
TEST(MainSettings, SectorSizesNeedTheirCountButTheDefaultIsReadAlone) {
  TMemorySettingsStore store;
  const wchar_t* sizes = L"\\HistoryLists\\SectorSizes";
  store.Put(sizes, L"Caption0", L"1024");
  store.Put(sizes, L"SectorSize0", L"1024");
  store.Put(sizes, L"DefaultSectorSize", L"4096");
  TMainSettings s = Load(store);
  EXPECT_TRUE(s.SectorSizes.empty());
  EXPECT_EQ(s.DefaultSectorSize, 4096);
}

TEST(MainSettings, SavingWritesNonEmptyListsAndOnlyTheSectorSizesTheUserAdded) {
  TMemorySettingsStore store;
  TMainSettings s;
  s.RecentFiles.Add(L"C:\\one.bin");
  // The last field marks sizes the user added, and only those are written. They are numbered anew
  // without gaps: 1024 becomes entry 0 and 520 becomes entry 1, so Count is 2 and there is no
  // Caption2.
  s.SectorSizes = {{L"512 (hard disks/floppy disks)", 512, false}, {L"1024", 1024, true},
                   {L"2048 (CD/DVD)", 2048, false}, {L"520 (odd)", 520, true}};
  SaveMainSettings(store, s);
  const wchar_t* recent = L"\\HistoryLists\\RecentFiles";
  EXPECT_EQ(*store.Text(recent, L"Count"), L"1");
  EXPECT_EQ(*store.Text(recent, L"Item0"), L"C:\\one.bin");
  const wchar_t* sizes = L"\\HistoryLists\\SectorSizes";
  EXPECT_EQ(*store.Text(sizes, L"Count"), L"2");
  EXPECT_EQ(*store.Text(sizes, L"Caption0"), L"1024");
  EXPECT_EQ(*store.Text(sizes, L"Caption1"), L"520 (odd)");
  EXPECT_EQ(*store.Text(sizes, L"SectorSize1"), L"520");
  EXPECT_EQ(store.Text(sizes, L"Caption2"), nullptr);
  EXPECT_EQ(*store.Text(sizes, L"DefaultSectorSize"), L"512");
  // An empty list does not even create its key.
  EXPECT_FALSE(store.KeyExists(L"\\HistoryLists\\RecentDiskImages"));
  EXPECT_FALSE(store.KeyExists(L"\\HistoryLists\\SearchPatterns"));

  // Without added sizes no count is written; an empty list leaves the store's.
  TMemorySettingsStore store2;
  store2.Put(recent, L"Count", L"1");
  store2.Put(recent, L"Item0", L"C:\\kept.bin");
  // Saves defaults over a store that already has a recent file, to show that the empty list does
  // not erase it.
  SaveMainSettings(store2, TMainSettings());
  EXPECT_EQ(store2.Text(sizes, L"Count"), nullptr);
  EXPECT_EQ(*store2.Text(sizes, L"DefaultSectorSize"), L"512");
  EXPECT_EQ(*store2.Text(recent, L"Item0"), L"C:\\kept.bin");
}

// Fields get values other than the defaults where a lost value would otherwise go unnoticed, such
// as 32 bytes per row instead of 16. They must also be valid, or the load would replace them and
// the comparison would fail.
TEST(MainSettings, WhatIsSavedLoadsBackTheSame) {
  TMainSettings s;
  s.Theme = L"Zudadez2";
  s.View.OffsetBackColor = 0x123456;
  s.View.SelColor = -16777203;
  s.View.ModifiedBackColor = 0x00FFFF;
  s.View.ModifiedStyle = 3;
  s.View.Font = {L"Consolas", 12, 0, 2, 1};
  s.View.BytesPerRow = 32;
  s.View.FitRows = true;
  s.View.OffsetBase = obDec;
  s.View.ByteGroupSize = 4;
  s.View.LowerCaseHexLetters = true;
  s.View.Charset = 3;
  s.View.FirstHexViewMaximized = false;
  s.MakeBackupFiles = false;
  s.DocumentWindows.Answers.AllowStreamResize = 1;
  // Both counts must stay within the limits given to Load, 32 for Intel HEX and 16 for S-records.
  s.IntelHexBytesPerLine = 20;
  s.SRecordBytesPerLine = 8;
  s.CompareWindowArrangement = 1;
  // Several names, so that a save and load that turned the order around would show.
  for (const wchar_t* f : {L"C:\\c", L"C:\\b", L"C:\\a"}) s.RecentFiles.Add(f);
  s.RecentDiskImages.Add(L"C:\\disk.img", 2048);
  // The flag must be true here; an entry marked false would not be saved and the lists would
  // differ.
  s.SectorSizes = {{L"1024 (mine)", 1024, true}};
  s.DefaultSectorSize = 2048;
  s.SearchPatterns.Add(L"needle");
  s.ReplacePatterns.Add(L"thread");
  s.ToolbarsLocked = true;
  TMemorySettingsStore store;
  SaveMainSettings(store, s);
  TMainSettings back = Load(store);
  EXPECT_EQ(back.Theme, s.Theme);
  EXPECT_EQ(back.View, s.View);
  EXPECT_EQ(back.MakeBackupFiles, s.MakeBackupFiles);
  EXPECT_EQ(back.DocumentWindows.Answers.AllowStreamResize, 1);
  EXPECT_EQ(back.IntelHexBytesPerLine, 20);
  EXPECT_EQ(back.SRecordBytesPerLine, 8);
  EXPECT_EQ(back.CompareWindowArrangement, 1);
  EXPECT_EQ(back.RecentFiles.Items(), s.RecentFiles.Items());
  EXPECT_EQ(back.RecentDiskImages.Items(), s.RecentDiskImages.Items());
  EXPECT_EQ(back.SectorSizes, s.SectorSizes);
  EXPECT_EQ(back.DefaultSectorSize, 2048);
  EXPECT_EQ(back.SearchPatterns.Items(), s.SearchPatterns.Items());
  EXPECT_EQ(back.ReplacePatterns.Items(), s.ReplacePatterns.Items());
  EXPECT_TRUE(back.ToolbarsLocked);
  // "MultipleInstances" is not part of the main settings.
  EXPECT_FALSE(store.ValueExists(L"\\", L"MultipleInstances"));
}

TEST(MainSettings, StructureDescriptionsAndThePanelWidthLoadBackAndAnEmptiedListStaysEmpty) {
  const wchar_t* recent = L"\\HistoryLists\\RecentStructureDescriptions";
  TMainSettings s;
  for (const wchar_t* f : {L"C:\\a.ksy", L"D:\\b.ksy"}) s.RecentStructureDescriptions.Add(f);
  s.StructurePanelWidth = 333;
  TMemorySettingsStore store;
  SaveMainSettings(store, s);
  // The name added last comes first, so b.ksy is Item0 and a.ksy follows it.
  EXPECT_EQ(*store.Text(recent, L"Item0"), L"D:\\b.ksy");
  EXPECT_EQ(*store.Text(L"\\Structure", L"PanelWidth"), L"333");
  TMainSettings back = Load(store);
  EXPECT_EQ(back.RecentStructureDescriptions.Items(), (std::vector<String>{L"D:\\b.ksy", L"C:\\a.ksy"}));
  EXPECT_EQ(back.StructurePanelWidth, 333);

  // Every entry dropped: the next start finds none.
  back.RecentStructureDescriptions.Clear();
  // Saved over the store that still holds both names. This list differs from the recent files,
  // where saving an empty list leaves the stored entries: here the emptied list must win, or
  // removed names would return.
  SaveMainSettings(store, back);
  EXPECT_EQ(Load(store).RecentStructureDescriptions.Count(), 0);

  // A width never set, or out of range, is 0 (a share of the window).
  TMemorySettingsStore fresh;
  EXPECT_EQ(Load(fresh).StructurePanelWidth, 0);
  TMemorySettingsStore bad;
  bad.Put(L"\\Structure", L"PanelWidth", L"-5");
  EXPECT_EQ(Load(bad).StructurePanelWidth, 0);
}

// A missing value reads as false, and so does a text that is no flag, even though true was stored
// just before it.
TEST(MainSettings, MultipleInstancesIsReadAndWrittenOnDemand) {
  TMemorySettingsStore store;
  EXPECT_FALSE(GetMultipleInstances(store));
  SetMultipleInstances(store, true);
  EXPECT_TRUE(GetMultipleInstances(store));
  store.Put(L"\\", L"MultipleInstances", L"yes please");
  EXPECT_FALSE(GetMultipleInstances(store));
}

TEST(MainSettings, ToolbarPositionsLiveUnderTheWindowsKeyAndFit32Bits) {
  TMemorySettingsStore store;
  WriteToolbarInteger(store, L"TBTToolbarStandard", L"DockPos", -40);
  WriteToolbarString(store, L"TBTToolbarStandard", L"DockedTo", L"TBTDockTop");
  EXPECT_EQ(*store.Text(L"\\Toolbars\\TBTToolbarStandard\\", L"DockPos"), L"-40");
  // The fallback passed in, 0, differs from the stored -40, so a read that missed the value would
  // fail.
  EXPECT_EQ(ReadToolbarInteger(store, L"TBTToolbarStandard", L"DockPos", 0), -40);
  EXPECT_EQ(ReadToolbarString(store, L"TBTToolbarStandard", L"DockedTo", L""), L"TBTDockTop");
  // 2147483648 is one more than the largest signed 32-bit integer, so the caller's fallback 3
  // comes back instead of a wrapped negative number.
  store.Put(L"\\Toolbars\\TBTToolbarStandard", L"DockRow", L"2147483648");
  EXPECT_EQ(ReadToolbarInteger(store, L"TBTToolbarStandard", L"DockRow", 3), 3);
  // Nothing was written for this second toolbar, so the fallbacks show that positions are kept
  // apart by toolbar name.
  EXPECT_EQ(ReadToolbarInteger(store, L"TBTToolbarView", L"DockRow", 5), 5);
  EXPECT_EQ(ReadToolbarString(store, L"TBTToolbarView", L"DockedTo", L"none"), L"none");
}

}  // namespace

TEST(MainSettings, PlainExportSettingsAndCharacterFiltersLoadBack) {
  TMemorySettingsStore fresh;
  TMainSettings defaults = Load(fresh);
  EXPECT_TRUE(defaults.HexValuesWithOffsets);
  EXPECT_FALSE(defaults.DecodedTextLineBreaks);
  // A filter is optional for each character set: no value means no choice was made, which is
  // different from a filter with no byte marked.
  for (const auto& f : defaults.CharFilters) EXPECT_FALSE(f.has_value());

  TMainSettings s;
  s.HexValuesWithOffsets = false;
  s.DecodedTextLineBreaks = true;
  TControlChars oem{}, ebcdic{};
  // Marks bytes 0x00 to 0x1F, and 0xFF below, so both ends of the table must survive the trip
  // through text. The other filter marks a single byte, which keeps the two distinguishable.
  for (int b = 0; b < 0x20; ++b) oem[static_cast<size_t>(b)] = true;
  oem[0xFF] = true;
  ebcdic[0x40] = true;
  // Only sets 1 and 3 get a filter. The gaps at 0 and 2 show that each is stored under its own
  // index and not packed together.
  s.CharFilters[1] = oem;
  s.CharFilters[3] = ebcdic;
  TMemorySettingsStore store;
  SaveMainSettings(store, s);
  // A set without a choice writes nothing: it keeps following its control characters.
  EXPECT_FALSE(store.ValueExists(L"\\CharFilter", L"Charset0"));
  ASSERT_NE(store.Text(L"\\CharFilter", L"Charset1"), nullptr);
  TMainSettings back = Load(store);
  EXPECT_FALSE(back.HexValuesWithOffsets);
  EXPECT_TRUE(back.DecodedTextLineBreaks);
  EXPECT_FALSE(back.CharFilters[0].has_value());
  // Comparing an optional with a plain value is true only if it holds one, so this also proves
  // that the filter is present.
  EXPECT_EQ(back.CharFilters[1], oem);
  EXPECT_FALSE(back.CharFilters[2].has_value());
  EXPECT_EQ(back.CharFilters[3], ebcdic);

  // A stored filter of the wrong size or form is no choice; the others stay.
  store.Put(L"\\CharFilter", L"Charset1", L"0102");
  store.Put(L"\\CharFilter", L"Charset2", L"not hex");
  // "0102" is well-formed hex but too short for a whole table, and the other text is not hex at
  // all. Set 1 had a valid filter before, so the bad text must clear it to no choice, while set 3
  // stays as saved.
  back = Load(store);
  EXPECT_FALSE(back.CharFilters[1].has_value());
  EXPECT_FALSE(back.CharFilters[2].has_value());
  EXPECT_EQ(back.CharFilters[3], ebcdic);
}
