/*
 * Lets a program read and write typed settings by path and name through one base class, whatever
 * holds them. TXmRegistryConfig goes to the registry on each call; TXmINIConfig answers from a
 * copy in memory that is loaded on construction and saved on destruction, so an INI store has to
 * be destroyed before its changes reach the disk. Both take their persistence type from the
 * function passed in and can be opened as a mere probe.
 */
#pragma once
// The two settings stores: registry keys and an INI file.
#include <functional>
#include <memory>

#include "foundation/XmMemIniFile.h"
#include "foundation/XmPersistentConfig.h"
#include "foundation/XmRegistry.h"

// Shows a question about a settings file that cannot be read or written and
// returns the button chosen (IDRETRY or another). Replaceable so that a
// caller without a user (a test, a batch run) can answer.
using TXmConfigQuestion = std::function<int(const String& text, const String& caption, unsigned flags)>;
// Must hold a callable, as the INI store calls it without a test. An answer of IDRETRY repeats the
// whole attempt, so one that is given every time never ends while the error lasts.
extern TXmConfigQuestion XmConfigQuestion;

// Holds no open key between calls, only the root, the path and the access rights from which each
// call opens its own.
class TXmRegistryConfig : public TXmPersistentConfig {
 public:
  // An empty func means ptPreserve. A location or persistence type that the two functions below
  // deny raises EPersistentConfig.
  TXmRegistryConfig(String company, String product, TStorageLocation location, const TXmGetPersistenceTypeFunc& func,
                    bool probeOnly = false);
  static const TXmConfigClass Class;
  // Must agree with the locations the constructor accepts, so that a caller can ask before making
  // a store.
  static bool SupportsStorageLocation(TStorageLocation l) { return l != slPortableSingleUserSettings; }
  static bool SupportsReadOnlyConfig(TStorageLocation) { return false; }

  const wchar_t* ClassName() const override { return L"TXmRegistryConfig"; }
  TXmPersistenceType GetPersistenceType() const override { return PersistenceType; }
  String SafePathName(std::wstring_view name) const override;
  String SafeValueName(std::wstring_view name) const override;
  bool DeleteKey(std::wstring_view path) override;
  bool DeleteValue(std::wstring_view path, std::wstring_view name) override;
  bool KeyExists(std::wstring_view path) override;
  bool ValueExists(std::wstring_view path, std::wstring_view name) override;

  // The currency travels as a plain 64-bit integer and is stored unchanged as 8 bytes.
  int64_t ReadCurrency(std::wstring_view path, std::wstring_view name) override;
  void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) override;
  bool ReadBool(std::wstring_view path, std::wstring_view name) override;
  // Dates and times are kept as the raw bytes of a double, where the INI store writes text.
  double ReadDate(std::wstring_view path, std::wstring_view name) override { return ReadDouble(path, name); }
  double ReadDateTime(std::wstring_view path, std::wstring_view name) override { return ReadDouble(path, name); }
  double ReadFloat(std::wstring_view path, std::wstring_view name) override { return ReadDouble(path, name); }
  int64_t ReadInt64(std::wstring_view path, std::wstring_view name) override;
  String ReadString(std::wstring_view path, std::wstring_view name) override;
  double ReadTime(std::wstring_view path, std::wstring_view name) override { return ReadDouble(path, name); }

  void WriteCurrency(std::wstring_view path, std::wstring_view name, int64_t value) override;
  void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) override;
  void WriteBool(std::wstring_view path, std::wstring_view name, bool value) override;
  void WriteDate(std::wstring_view path, std::wstring_view name, double v) override { WriteDouble(path, name, v); }
  void WriteDateTime(std::wstring_view path, std::wstring_view name, double v) override { WriteDouble(path, name, v); }
  void WriteFloat(std::wstring_view path, std::wstring_view name, double v) override { WriteDouble(path, name, v); }
  void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) override;
  void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) override;
  void WriteTime(std::wstring_view path, std::wstring_view name, double v) override { WriteDouble(path, name, v); }

  const String& RootKeyPath() const { return rootKeyPath_; }
  HKEY RootKey() const { return rootKey_; }
  // The registry key of a settings path, relative to RootKey.
  String BuildKeyPath(std::wstring_view path) const;

 private:
  double ReadDouble(std::wstring_view path, std::wstring_view name);
  void WriteDouble(std::wstring_view path, std::wstring_view name, double value);
  // Opens the value's key for reading only (reading must work without
  // write access), checking the value first.
  TXmRegistry& OpenForRead(std::wstring_view path, std::wstring_view name, TXmRegistry& reg);
  TXmRegistry& OpenForWrite(std::wstring_view path, std::wstring_view name, TXmRegistry& reg);

  TXmPersistenceType PersistenceType = ptPreserve;
  HKEY rootKey_ = HKEY_CURRENT_USER;
  // KEY_READ under ptDiscard. Used for writing and deleting only; the reading methods pass
  // KEY_READ themselves.
  REGSAM access_ = KEY_ALL_ACCESS;
  // Begins and ends with a backslash; BuildKeyPath relies on the last one when it cuts it off.
  String rootKeyPath_;
};

// Its destructor writes the file, so the object's lifetime sets when changes are saved and when a
// question box may appear.
class TXmINIConfig : public TXmPersistentConfig {
 public:
  // With probeOnly the file is not loaded; only its presence is noted in ConfigNotFound.
  TXmINIConfig(String company, String product, TStorageLocation location, const TXmGetPersistenceTypeFunc& func,
               bool probeOnly = false);
  // Lets no exception from saving out; a failed save has already been put to the user by then.
  ~TXmINIConfig() override;
  static const TXmConfigClass Class;
  static bool SupportsStorageLocation(TStorageLocation) { return true; }
  // Read-only here means a WriteProtected value in the file plus the file's read-only attribute,
  // both set on destruction under ptPreserveThenReadOnly.
  static bool SupportsReadOnlyConfig(TStorageLocation) { return true; }

  const wchar_t* ClassName() const override { return L"TXmINIConfig"; }
  TXmPersistenceType GetPersistenceType() const override { return PersistenceType; }
  String SafePathName(std::wstring_view name) const override;
  String SafeValueName(std::wstring_view name) const override;
  bool DeleteKey(std::wstring_view path) override;
  bool DeleteValue(std::wstring_view path, std::wstring_view name) override;
  bool KeyExists(std::wstring_view path) override;
  bool ValueExists(std::wstring_view path, std::wstring_view name) override;

  int64_t ReadCurrency(std::wstring_view path, std::wstring_view name) override;
  void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) override;
  bool ReadBool(std::wstring_view path, std::wstring_view name) override;
  double ReadDate(std::wstring_view path, std::wstring_view name) override;
  double ReadDateTime(std::wstring_view path, std::wstring_view name) override;
  double ReadFloat(std::wstring_view path, std::wstring_view name) override;
  int64_t ReadInt64(std::wstring_view path, std::wstring_view name) override;
  String ReadString(std::wstring_view path, std::wstring_view name) override;
  double ReadTime(std::wstring_view path, std::wstring_view name) override;

  void WriteCurrency(std::wstring_view path, std::wstring_view name, int64_t value) override;
  void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) override;
  void WriteBool(std::wstring_view path, std::wstring_view name, bool value) override;
  void WriteDate(std::wstring_view path, std::wstring_view name, double value) override;
  void WriteDateTime(std::wstring_view path, std::wstring_view name, double value) override;
  void WriteFloat(std::wstring_view path, std::wstring_view name, double value) override;
  void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) override;
  void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) override;
  void WriteTime(std::wstring_view path, std::wstring_view name, double value) override;

  const String& FileName() const { return ini_.FileName(); }
  // True once a value was written or deleted since opening, even if the new value equals the old.
  bool Modified() const { return modified_; }
  // True when the file existed but could not be read and the user gave up:
  // the store then never writes the file, so its content is not lost.
  bool LoadFailed() const { return loadFailed_; }

 private:
  void Load();
  void Save();

  // The whole content while the store lives; lookups ignore case.
  TMemIniFile ini_;
  TXmPersistenceType PersistenceType = ptPreserve;
  bool modified_ = false;
  bool loadFailed_ = false;
  // Title of the question boxes: the product name as passed in.
  String caption_;
};
