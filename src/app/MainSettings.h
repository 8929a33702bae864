#pragma once
// The main window's settings: view and behaviour values, history lists and
// the toolbar lock, loaded from and saved to the settings store. Loading
// always completes: a value that cannot be read or makes no sense loads as
// its default, a bad list entry is dropped and a list stops at its capacity.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/RecentLists.h"
#include "data/XmStreams.h"
#include "hexedit/DocumentWindowSettings.h"
#include "hexedit/HexViewSettings.h"
#include "rtl/SysUtils.h"

// The settings store as the main window uses it: typed values under
// "\"-separated key paths. Reads raise when a value is missing or malformed.
class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  virtual bool KeyExists(std::wstring_view path) = 0;
  virtual bool ValueExists(std::wstring_view path, std::wstring_view name) = 0;
  virtual int64_t ReadInt64(std::wstring_view path, std::wstring_view name) = 0;
  virtual bool ReadBool(std::wstring_view path, std::wstring_view name) = 0;
  virtual String ReadString(std::wstring_view path, std::wstring_view name) = 0;
  // Raises also when the stored size differs from `size`.
  virtual void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) = 0;
  virtual void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) = 0;
  virtual void WriteBool(std::wstring_view path, std::wstring_view name, bool value) = 0;
  virtual void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) = 0;
  virtual void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer,
                               size_t size) = 0;
};

// A line length of an exporter: its limits and default, as the exporter
// class reports them (app/ExportLineLimits.h).
struct TLineLengthLimits {
  int Min = 1;
  int Max = 16;
  int Default = 16;
};

struct TMainSettings {
  String Theme = L"Default";
  THexViewSettings View;
  bool MakeBackupFiles = true;
  bool DiskReadOnlyByDefault = true;
  // The document windows' remembered answers (stored) and untitled count
  // (not stored).
  TDocumentWindowSettings DocumentWindows;
  // The exporter classes' defaults (IntelHexLineLimits, SRecordLineLimits).
  int IntelHexBytesPerLine = 32;
  int SRecordBytesPerLine = 16;
  // The plain exports: hexadecimal values with each row's offset, decoded
  // text with a line break after each row of the view.
  bool HexValuesWithOffsets = true;
  bool DecodedTextLineBreaks = false;
  // The character filter the user chose per character set (the values
  // shown as "."); none: the set's control characters.
  std::array<std::optional<TControlChars>, 4> CharFilters;
  int CompareWindowArrangement = 0;
  int CompareScope = 0;
  TRecentFiles RecentFiles;
  TRecentDiskImages RecentDiskImages;
  int DefaultSectorSize = 512;
  // The sizes the user added (loaded entries are all user-defined).
  std::vector<TSectorSizeHistoryEntry> SectorSizes;
  TPatternHistory SearchPatterns;
  TPatternHistory ReplacePatterns;
  bool ToolbarsLocked = false;
  // Structure descriptions the user picked by hand, newest first.
  TRecentFiles RecentStructureDescriptions;
  // The structure panel's docked width as the user sized it; 0 while the
  // user never did (the panel then takes a share of the window's width).
  int StructurePanelWidth = 0;
};

// Most entries the sector-size history keeps.
constexpr int MaxSectorSizeHistory = 64;

// Reads every value; never raises for what the store holds. The toolbar
// layout is not part of it: the main window loads it between the other
// values and the lock (LoadToolbarsLocked).
void LoadMainSettings(TSettingsStore& store, TMainSettings& settings, const TLineLengthLimits& intelHex,
                      const TLineLengthLimits& sRecord);
bool LoadToolbarsLocked(TSettingsStore& store);
// Writes every value and the toolbar lock; a history list is written only
// when it has entries, sector sizes only when the user added them.
void SaveMainSettings(TSettingsStore& store, const TMainSettings& settings);

// "MultipleInstances" under "\", read and written on demand.
bool GetMultipleInstances(TSettingsStore& store);
void SetMultipleInstances(TSettingsStore& store, bool value);

// Position values of one dockable window under "\Toolbars\<name>\", for the
// toolbar framework's load and save callbacks. Integers must fit 32 bits; a
// value that does not gives the default.
int32_t ReadToolbarInteger(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                           int32_t def);
String ReadToolbarString(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                         std::wstring_view def);
void WriteToolbarInteger(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                         int32_t value);
void WriteToolbarString(TSettingsStore& store, std::wstring_view windowName, std::wstring_view valueName,
                        std::wstring_view value);
