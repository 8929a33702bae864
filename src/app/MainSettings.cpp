/*
 * Moves the main window's settings between a TMainSettings and a TSettingsStore, one named value
 * at a time. On the way in, small readers catch the store's exceptions, check the range and fall
 * back to a default, so LoadMainSettings can run straight through its long list of fields. Lists
 * are kept as a Count plus values numbered from 0, and loading stops at the first gap.
 * SaveMainSettings mirrors the loader under the same paths and value names, so a name changed on
 * one side must change on the other. The multiple-instances flag and the toolbar positions bypass
 * the struct and go directly to the store.
 */
#include "app/MainSettings.h"

#include <limits>

#include "data/XmCharFilter.h"

namespace {

// These paths are shared by loading and saving. Changing one leaves the values users have already
// stored under the old path unread, and they then load as defaults.
constexpr std::wstring_view kRoot = L"\\";
constexpr std::wstring_view kModified = L"\\ModifiedAttributes";
constexpr std::wstring_view kFont = L"\\Font";
constexpr std::wstring_view kIntelHex = L"\\Export\\IntelHex";
constexpr std::wstring_view kSRecord = L"\\Export\\SRecord";
constexpr std::wstring_view kHexValues = L"\\Export\\HexValues";
constexpr std::wstring_view kDecodedText = L"\\Export\\DecodedText";
constexpr std::wstring_view kCharFilter = L"\\CharFilter";
constexpr std::wstring_view kCompareArrangement = L"\\FormCompare\\GroupBoxWindowArrangement";
constexpr std::wstring_view kCompareScope = L"\\FormCompare\\RadioGroupScope";
constexpr std::wstring_view kRecentFiles = L"\\HistoryLists\\RecentFiles";
constexpr std::wstring_view kRecentDiskImages = L"\\HistoryLists\\RecentDiskImages";
constexpr std::wstring_view kRecentStructureDescriptions = L"\\HistoryLists\\RecentStructureDescriptions";
constexpr std::wstring_view kStructure = L"\\Structure";
constexpr std::wstring_view kSectorSizes = L"\\HistoryLists\\SectorSizes";
constexpr std::wstring_view kSearchPatterns = L"\\HistoryLists\\SearchPatterns";
constexpr std::wstring_view kReplacePatterns = L"\\HistoryLists\\ReplacePatterns";
constexpr std::wstring_view kToolbars = L"\\Toolbars";

// A character set's filter: "Charset0" to "Charset3".
String CharFilterValueName(int charset) { return L"Charset" + IntToStr(charset); }

// The largest size the font dialog accepts.
constexpr int MaxFontSize = 1638;
// Remembered answers are modal results: none (ask) up to "yes to all".
constexpr int MaxModalResult = 14;

// Every read gives nothing for a value the store cannot deliver.
bool TryReadInt(TSettingsStore& store, std::wstring_view path, std::wstring_view name, int64_t& value) {
  // On failure `value` may still be uninitialised in the caller, so the result has to be tested
  // before the value is used. The callers rely on && and || short-circuiting for that.
  try {
    value = store.ReadInt64(path, name);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TryReadString(TSettingsStore& store, std::wstring_view path, std::wstring_view name, String& value) {
  try {
    value = store.ReadString(path, name);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A stored value outside its range loads the default instead of ending the
// load with a range error: one bad value (a hand-edited file, a copy from
// another version) would otherwise cost every setting and their saving.
int ReadInt(TSettingsStore& store, std::wstring_view path, std::wstring_view name, int def, int64_t min,
            int64_t max) {
  // The range is checked on the 64-bit value, before it is narrowed. With limits 0 to 1, a stored
  // 4294967297 is rejected here, while narrowing it first would give 1 and let it pass. `def`
  // itself is returned unchecked, so callers must pass one that makes sense, and min and max must
  // lie within int.
  int64_t v;
  return TryReadInt(store, path, name, v) && v >= min && v <= max ? static_cast<int>(v) : def;
}

bool ReadBool(TSettingsStore& store, std::wstring_view path, std::wstring_view name, bool def) {
  try {
    return store.ReadBool(path, name);
  } catch (const Exception&) {
    return def;
  }
}

String ReadString(TSettingsStore& store, std::wstring_view path, std::wstring_view name, const String& def) {
  String v;
  return TryReadString(store, path, name, v) ? v : def;
}

TViewColor ReadColor(TSettingsStore& store, std::wstring_view path, std::wstring_view name, TViewColor def,
                     bool allowNone = false) {
  // IsValidViewColor sees the full 64-bit value, so the cast happens only for a number it
  // accepted. `allowNone` is passed as true just for the modified bytes' two colours.
  int64_t v;
  return TryReadInt(store, path, name, v) && IsValidViewColor(v, allowNone) ? static_cast<TViewColor>(v) : def;
}

// A font-style set of one byte; unreadable or with unknown bits: no style.
uint8_t ReadStyle(TSettingsStore& store, std::wstring_view path) {
  uint8_t style = 0;
  try {
    store.ReadBinaryData(path, L"Style", &style, 1);
  } catch (const Exception&) {
    // Returns a plain 0 rather than `style`, so the result does not depend on what a failed read
    // left in the buffer.
    return 0;
  }
  // All or nothing: one unknown bit discards the known ones too, instead of masking them out.
  return (style & ~ViewFontStyleMask) ? 0 : style;
}

int ReadRememberedAnswer(TSettingsStore& store, std::wstring_view name) {
  // An answer outside 0 to 14, say 15, loads as 0, so the question is asked again.
  return ReadInt(store, kRoot, name, 0, 0, MaxModalResult);
}

int ReadLineLength(TSettingsStore& store, std::wstring_view path, const TLineLengthLimits& limits) {
  return ReadInt(store, path, L"BytesPerLine", limits.Default, limits.Min, limits.Max);
}

bool KeyExists(TSettingsStore& store, std::wstring_view path) {
  // A store that raises here counts as having no such key, which makes the list loaders below
  // leave their list empty.
  try {
    return store.KeyExists(path);
  } catch (const Exception&) {
    return false;
  }
}

// Numbered(L"Item", 0) gives "Item0". Every list here starts at 0 and must run without gaps to be
// read back whole.
String Numbered(std::wstring_view name, int index) { return String(name) + IntToStr(index); }

// The number of entries a list claims; filling stops earlier at a missing
// entry or when the list is full, so a huge count costs nothing.
int64_t ReadCount(TSettingsStore& store, std::wstring_view path) {
  int64_t count;
  return TryReadInt(store, path, L"Count", count) && count > 0 ? count : 0;
}

void LoadTexts(TSettingsStore& store, std::wstring_view path, TTextHistory& list) {
  // Clearing comes before the key test, so a missing key gives an empty list and not the entries
  // the list held before.
  list.Clear();
  if (!KeyExists(store, path)) return;
  int64_t count = ReadCount(store, path);
  String text;
  // With a Count of 5 but only Item0, Item1 and Item3 present, the loop takes two texts and ends
  // at the missing Item2. Item3 is not reached.
  for (int64_t i = 0; i < count && list.Count() < TTextHistory::Capacity; ++i) {
    if (!TryReadString(store, path, Numbered(L"Item", static_cast<int>(i)), text)) break;
    list.Append(text);
  }
}

void LoadDiskImages(TSettingsStore& store, TRecentDiskImages& list) {
  list.Clear();
  if (!KeyExists(store, kRecentDiskImages)) return;
  int64_t count = ReadCount(store, kRecentDiskImages);
  for (int64_t i = 0; i < count && list.Count() < TRecentDiskImages::Capacity; ++i) {
    TDiskImageHistoryEntry entry;
    int64_t size;
    // The two values of an entry belong together: if either cannot be read, the list ends here. A
    // size that reads well but is out of range drops just its own entry, and the loop goes on with
    // the next number.
    if (!TryReadString(store, kRecentDiskImages, Numbered(L"Filename", static_cast<int>(i)), entry.FileName) ||
        !TryReadInt(store, kRecentDiskImages, Numbered(L"SectorSize", static_cast<int>(i)), size))
      break;
    // A sector size outside 1..2^31-1 would divide by zero or wrap later.
    if (size <= 0 || size > std::numeric_limits<int32_t>::max()) continue;
    entry.SectorSize = static_cast<int32_t>(size);
    list.Append(entry);
  }
}

void LoadSectorSizes(TSettingsStore& store, TMainSettings& settings) {
  settings.SectorSizes.clear();
  // This list is read only with its count.
  if (int64_t count = KeyExists(store, kSectorSizes) ? ReadCount(store, kSectorSizes) : 0; count > 0) {
    // The limit counts accepted entries, so an entry skipped below does not use up one of the 64
    // places.
    for (int64_t i = 0; i < count && static_cast<int>(settings.SectorSizes.size()) < MaxSectorSizeHistory; ++i) {
      TSectorSizeHistoryEntry entry;
      int64_t size;
      if (!TryReadString(store, kSectorSizes, Numbered(L"Caption", static_cast<int>(i)), entry.Text) ||
          !TryReadInt(store, kSectorSizes, Numbered(L"SectorSize", static_cast<int>(i)), size))
        break;
      // The entry's text must name its size, as the sector-size dialog reads it.
      try {
        // A mismatch, or a text ParseSectorSize rejects with ERangeError, skips this entry only. A
        // missing value above ends the list.
        if (ParseSectorSize(entry.Text) != size) continue;
      } catch (const ERangeError&) {
        continue;
      }
      entry.SectorSize = static_cast<int32_t>(size);
      // SaveMainSettings writes only user-defined entries, so a loaded entry without this flag
      // would be left out of the next save.
      entry.UserDefined = true;
      settings.SectorSizes.push_back(std::move(entry));
    }
  }
  // Read even when the list is missing or empty. The lower limit of 1 keeps a stored 0 from
  // becoming the default size; it loads as 512.
  settings.DefaultSectorSize =
      ReadInt(store, kSectorSizes, L"DefaultSectorSize", 512, 1, std::numeric_limits<int32_t>::max());
}

void SaveTexts(TSettingsStore& store, std::wstring_view path, const TTextHistory& list) {
  // An empty list writes nothing, not even a Count of 0, and so leaves what the store already
  // holds under `path` as it is.
  if (list.Count() == 0) return;
  // Count is what bounds the next load. If a list shrank from three texts to two, an Item2 still
  // in the store is ignored, because LoadTexts stops at i = 2.
  store.WriteInt64(path, L"Count", list.Count());
  for (int i = 0; i < list.Count(); ++i) store.WriteString(path, Numbered(L"Item", i), list.Items()[i]);
}

}  // namespace

void LoadMainSettings(TSettingsStore& store, TMainSettings& s, const TLineLengthLimits& intelHex,
                      const TLineLengthLimits& sRecord) {
  // The fallbacks come from a freshly built object and not from `s`, so values already in `s` do
  // not survive as defaults for what the store lacks.
  const TMainSettings defaults;
  const THexViewSettings& dv = defaults.View;
  THexViewSettings& v = s.View;
  s.Theme = ReadString(store, kRoot, L"Theme", defaults.Theme);
  // ReadString falls back only when reading fails. A stored but empty name reads well and needs
  // this second test.
  if (s.Theme.empty()) s.Theme = defaults.Theme;

  v.OffsetBackColor = ReadColor(store, kRoot, L"OffsetBackColor", dv.OffsetBackColor);
  v.OffsetForeColor = ReadColor(store, kRoot, L"OffsetForeColor", dv.OffsetForeColor);
  v.DataBackColor = ReadColor(store, kRoot, L"DataBackColor", dv.DataBackColor);
  v.DataForeColor = ReadColor(store, kRoot, L"DataForeColor", dv.DataForeColor);
  v.OddHexColForeColor = ReadColor(store, kRoot, L"OddHexColForeColor", dv.OddHexColForeColor);
  v.SelColor = ReadColor(store, kRoot, L"SelColor", dv.SelColor);
  v.SelTextColor = ReadColor(store, kRoot, L"SelTextColor", dv.SelTextColor);
  v.FirstHexViewMaximized = ReadBool(store, kRoot, L"FirstHexViewMaximized", dv.FirstHexViewMaximized);
  s.MakeBackupFiles = ReadBool(store, kRoot, L"MakeBackupFiles", defaults.MakeBackupFiles);
  s.DiskReadOnlyByDefault = ReadBool(store, kRoot, L"DiskReadOnlyByDefault", defaults.DiskReadOnlyByDefault);
  s.DocumentWindows.Answers.DiskWriteAccessWarning = ReadRememberedAnswer(store, L"DiskWriteAccessWarningAutoAnswer");
  s.DocumentWindows.Answers.AllowStreamResize = ReadRememberedAnswer(store, L"AllowStreamResizeAutoAnswer");
  s.DocumentWindows.Answers.FilteredCopiedTextToClipboard =
      ReadRememberedAnswer(store, L"WarnAboutFilteredCopiedTextToClipboardAutoAnswer");
  s.DocumentWindows.Answers.FilteredSelText = ReadRememberedAnswer(store, L"WarnAboutFilteredSelTextAutoAnswer");
  v.BytesPerRow = ReadInt(store, kRoot, L"BytesPerRow", dv.BytesPerRow, MinBytesPerRow, MaxBytesPerRow);
  v.FitRows = ReadBool(store, kRoot, L"FitRows", dv.FitRows);
  // ReadInt checks the limits before the cast to one byte, so a stored 256 gives the default and
  // does not wrap to 0. The offset base below is likewise checked against obHex and obOct before
  // it becomes an enum value.
  v.Charset = static_cast<uint8_t>(ReadInt(store, kRoot, L"Charset", dv.Charset, 0, 3));
  v.OffsetBase = static_cast<TOffsetBase>(ReadInt(store, kRoot, L"OffsetBase", dv.OffsetBase, obHex, obOct));
  v.ByteGroupSize =
      ReadInt(store, kRoot, L"ByteGroupSize", dv.ByteGroupSize, MinByteGroupSize, MaxByteGroupSize);
  v.LowerCaseHexLetters = ReadBool(store, kRoot, L"LowerCaseHexLetters", dv.LowerCaseHexLetters);

  // These two colours may also be "none". For the colours above, the same stored value would be
  // refused and the default taken.
  v.ModifiedBackColor = ReadColor(store, kModified, L"BackColor", dv.ModifiedBackColor, true);
  v.ModifiedForeColor = ReadColor(store, kModified, L"ForeColor", dv.ModifiedForeColor, true);
  // ReadStyle takes no default: a missing style means no style, whatever the default view settings
  // hold.
  v.ModifiedStyle = ReadStyle(store, kModified);

  v.Font.Charset = static_cast<uint8_t>(ReadInt(store, kFont, L"Charset", dv.Font.Charset, 0, 255));
  v.Font.Name = ReadString(store, kFont, L"Name", dv.Font.Name);
  // A face name holds at most 31 characters.
  if (v.Font.Name.empty() || v.Font.Name.size() > 31) v.Font.Name = dv.Font.Name;
  v.Font.Pitch = static_cast<uint8_t>(ReadInt(store, kFont, L"Pitch", dv.Font.Pitch, 0, 2));
  v.Font.Size = ReadInt(store, kFont, L"Size", dv.Font.Size, 1, MaxFontSize);
  v.Font.Style = ReadStyle(store, kFont);

  s.IntelHexBytesPerLine = ReadLineLength(store, kIntelHex, intelHex);
  s.SRecordBytesPerLine = ReadLineLength(store, kSRecord, sRecord);
  // The literal defaults here and further down repeat the member initialisers in TMainSettings, so
  // a changed default has to be changed in both places.
  s.HexValuesWithOffsets = ReadBool(store, kHexValues, L"Offsets", true);
  s.DecodedTextLineBreaks = ReadBool(store, kDecodedText, L"LineBreaks", false);
  for (int i = 0; i < CharFilterSets; ++i) {
    TPackedCharFilter packed;
    try {
      // Skipping leaves s.CharFilters[i] as the caller passed it, which in a new TMainSettings
      // means no chosen filter.
      if (!store.ValueExists(kCharFilter, CharFilterValueName(i))) continue;
      // The store raises when the stored size differs from the one asked for, so a filter of the
      // wrong length is skipped and never reaches UnpackCharFilter.
      store.ReadBinaryData(kCharFilter, CharFilterValueName(i), packed.data(), packed.size());
    } catch (const Exception&) {
      continue;
    }
    s.CharFilters[static_cast<size_t>(i)] = UnpackCharFilter(packed);
  }
  s.CompareWindowArrangement = ReadInt(store, kCompareArrangement, L"ItemIndex", 0, 0, 1);
  s.CompareScope = ReadInt(store, kCompareScope, L"ItemIndex", 0, 0, 1);

  LoadTexts(store, kRecentFiles, s.RecentFiles);
  LoadDiskImages(store, s.RecentDiskImages);
  LoadSectorSizes(store, s);
  LoadTexts(store, kSearchPatterns, s.SearchPatterns);
  LoadTexts(store, kReplacePatterns, s.ReplacePatterns);
  LoadTexts(store, kRecentStructureDescriptions, s.RecentStructureDescriptions);
  // 0 is both the default and the mark for a width the user never set, so a value that is out of
  // range falls back to the automatic width.
  s.StructurePanelWidth = ReadInt(store, kStructure, L"PanelWidth", 0, 0, 32767);
  s.ToolbarsLocked = LoadToolbarsLocked(store);
}

bool LoadToolbarsLocked(TSettingsStore& store) { return ReadBool(store, kToolbars, L"Locked", false); }

// Unlike the readers, nothing here catches an exception. If a write raises, the save ends there,
// with the earlier values written and the later ones not.
void SaveMainSettings(TSettingsStore& store, const TMainSettings& s) {
  const THexViewSettings& v = s.View;
  store.WriteString(kRoot, L"Theme", s.Theme);
  store.WriteInt64(kRoot, L"OffsetBackColor", v.OffsetBackColor);
  store.WriteInt64(kRoot, L"OffsetForeColor", v.OffsetForeColor);
  store.WriteInt64(kRoot, L"DataBackColor", v.DataBackColor);
  store.WriteInt64(kRoot, L"DataForeColor", v.DataForeColor);
  store.WriteInt64(kRoot, L"OddHexColForeColor", v.OddHexColForeColor);
  store.WriteInt64(kRoot, L"SelColor", v.SelColor);
  store.WriteInt64(kRoot, L"SelTextColor", v.SelTextColor);
  store.WriteBool(kRoot, L"FirstHexViewMaximized", v.FirstHexViewMaximized);
  store.WriteBool(kRoot, L"MakeBackupFiles", s.MakeBackupFiles);
  store.WriteBool(kRoot, L"DiskReadOnlyByDefault", s.DiskReadOnlyByDefault);
  store.WriteInt64(kRoot, L"DiskWriteAccessWarningAutoAnswer", s.DocumentWindows.Answers.DiskWriteAccessWarning);
  store.WriteInt64(kRoot, L"AllowStreamResizeAutoAnswer", s.DocumentWindows.Answers.AllowStreamResize);
  store.WriteInt64(kRoot, L"WarnAboutFilteredCopiedTextToClipboardAutoAnswer",
                   s.DocumentWindows.Answers.FilteredCopiedTextToClipboard);
  store.WriteInt64(kRoot, L"WarnAboutFilteredSelTextAutoAnswer", s.DocumentWindows.Answers.FilteredSelText);
  store.WriteInt64(kRoot, L"BytesPerRow", v.BytesPerRow);
  store.WriteBool(kRoot, L"FitRows", v.FitRows);
  store.WriteInt64(kRoot, L"Charset", v.Charset);
  store.WriteInt64(kRoot, L"OffsetBase", v.OffsetBase);
  store.WriteInt64(kRoot, L"ByteGroupSize", v.ByteGroupSize);
  store.WriteBool(kRoot, L"LowerCaseHexLetters", v.LowerCaseHexLetters);

  store.WriteInt64(kModified, L"BackColor", v.ModifiedBackColor);
  store.WriteInt64(kModified, L"ForeColor", v.ModifiedForeColor);
  // One byte, exactly the size ReadStyle asks for. Any other size would make that read raise and
  // load as no style.
  store.WriteBinaryData(kModified, L"Style", &v.ModifiedStyle, 1);

  store.WriteInt64(kFont, L"Charset", v.Font.Charset);
  store.WriteString(kFont, L"Name", v.Font.Name);
  store.WriteInt64(kFont, L"Pitch", v.Font.Pitch);
  store.WriteInt64(kFont, L"Size", v.Font.Size);
  store.WriteBinaryData(kFont, L"Style", &v.Font.Style, 1);

  store.WriteInt64(kIntelHex, L"BytesPerLine", s.IntelHexBytesPerLine);
  store.WriteInt64(kSRecord, L"BytesPerLine", s.SRecordBytesPerLine);
  store.WriteBool(kHexValues, L"Offsets", s.HexValuesWithOffsets);
  store.WriteBool(kDecodedText, L"LineBreaks", s.DecodedTextLineBreaks);
  // Only a chosen filter is written. For a set with no value in the store, the loader skips the
  // entry.
  for (int i = 0; i < CharFilterSets; ++i)
    if (const auto& f = s.CharFilters[static_cast<size_t>(i)]) {
      const TPackedCharFilter packed = PackCharFilter(*f);
      store.WriteBinaryData(kCharFilter, CharFilterValueName(i), packed.data(), packed.size());
    }
  store.WriteInt64(kCompareArrangement, L"ItemIndex", s.CompareWindowArrangement);
  store.WriteInt64(kCompareScope, L"ItemIndex", s.CompareScope);

  SaveTexts(store, kRecentFiles, s.RecentFiles);
  if (s.RecentDiskImages.Count() > 0) {
    store.WriteInt64(kRecentDiskImages, L"Count", s.RecentDiskImages.Count());
    for (int i = 0; i < s.RecentDiskImages.Count(); ++i) {
      const TDiskImageHistoryEntry& e = s.RecentDiskImages.Items()[i];
      store.WriteString(kRecentDiskImages, Numbered(L"Filename", i), e.FileName);
      store.WriteInt64(kRecentDiskImages, Numbered(L"SectorSize", i), e.SectorSize);
    }
  }
  // Numbers the written entries on their own, apart from their position in the vector. For a
  // built-in 512 followed by the user's 4096 and 520, the values are Caption0 for 4096 and
  // Caption1 for 520, with a Count of 2. Numbering by position would leave no Caption0, and
  // LoadSectorSizes would stop at once.
  int added = 0;
  for (const TSectorSizeHistoryEntry& e : s.SectorSizes) {
    if (!e.UserDefined) continue;
    store.WriteString(kSectorSizes, Numbered(L"Caption", added), e.Text);
    store.WriteInt64(kSectorSizes, Numbered(L"SectorSize", added), e.SectorSize);
    ++added;
  }
  if (added > 0) store.WriteInt64(kSectorSizes, L"Count", added);
  store.WriteInt64(kSectorSizes, L"DefaultSectorSize", s.DefaultSectorSize);
  SaveTexts(store, kSearchPatterns, s.SearchPatterns);
  SaveTexts(store, kReplacePatterns, s.ReplacePatterns);
  // Written also when empty: a description the panel dropped (its file is
  // gone) stays dropped.
  store.WriteInt64(kRecentStructureDescriptions, L"Count", s.RecentStructureDescriptions.Count());
  // Uses the layout LoadTexts expects. After a Count of 0, Item values left from an earlier save
  // are not read.
  for (int i = 0; i < s.RecentStructureDescriptions.Count(); ++i)
    store.WriteString(kRecentStructureDescriptions, Numbered(L"Item", i), s.RecentStructureDescriptions.Items()[i]);
  // A width of 0 is not written; with no stored value, the loader arrives at 0 again.
  if (s.StructurePanelWidth > 0) store.WriteInt64(kStructure, L"PanelWidth", s.StructurePanelWidth);
  store.WriteBool(kToolbars, L"Locked", s.ToolbarsLocked);
}

// Not a member of TMainSettings, so LoadMainSettings and SaveMainSettings do not touch it. A
// missing or unreadable value means false.
bool GetMultipleInstances(TSettingsStore& store) { return ReadBool(store, kRoot, L"MultipleInstances", false); }

void SetMultipleInstances(TSettingsStore& store, bool value) { store.WriteBool(kRoot, L"MultipleInstances", value); }

namespace {
// For a window named "X" this gives "\Toolbars\X\". The four functions below share it, so reads
// and writes meet at the same path, including the trailing backslash that the constants above do
// not have.
String ToolbarPath(std::wstring_view windowName) { return String(kToolbars) + L'\\' + String(windowName) + L'\\'; }
}  // namespace

int32_t ReadToolbarInteger(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                           int32_t def) {
  // The limits are the whole int32_t range: 2147483647 is returned as stored, 2147483648 gives
  // `def`. The temporary path string lives until the call has finished, which is as long as the
  // view onto it is needed.
  return ReadInt(store, ToolbarPath(windowName), valueName, def, std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max());
}

String ReadToolbarString(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                         std::wstring_view def) {
  return ReadString(store, ToolbarPath(windowName), valueName, String(def));
}

void WriteToolbarInteger(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                         int32_t value) {
  // Widening to 64 bits loses nothing, and every value written here lies within the range
  // ReadToolbarInteger accepts.
  store.WriteInt64(ToolbarPath(windowName), valueName, value);
}

void WriteToolbarString(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                        std::wstring_view value) {
  store.WriteString(ToolbarPath(windowName), valueName, value);
}
