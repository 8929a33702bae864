#pragma once
// The settings store: typed values under "\"-separated key paths, kept in
// the registry or in an INI file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

enum TStorageLocation : uint8_t {
  slCurrentUserSettings = 0,
  slAllUsersSettings = 1,
  slPortableSingleUserSettings = 2
};
String StorageLocationName(TStorageLocation location);
inline bool IsPortableLocation(TStorageLocation location) { return location == slPortableSingleUserSettings; }

enum TXmPersistenceType : uint8_t { ptPreserve = 0, ptPreserveThenReadOnly = 1, ptDiscard = 2 };

// Asked once when a store opens, with whether the store carries the
// write-protection mark; answers the persistence type to use.
using TXmGetPersistenceTypeFunc = std::function<TXmPersistenceType(bool writeProtected)>;

KOV_DECLARE_EXCEPTION(EPersistentConfig, Exception);

// ---------------------------------------------------------------------------
// Texts and conversions of the stores.

// Trimmed, with a leading and a trailing "\": "" and "\" are the root "\".
String NormalizePath(std::wstring_view path);
// Not empty, starts and ends with "\", and every part unchanged by
// `safePart` (an empty part passes).
bool IsSafePath(std::wstring_view path, const std::function<String(std::wstring_view)>& safePart);
// The stored form of a string value and its reverse.
String EncodeString(std::wstring_view s);
String DecodeString(std::wstring_view t);
// "1.50000000000000E+0000"
String FormatConfigFloat(double v);
double ParseConfigFloat(std::wstring_view text);
// Decimal, "$" or "0x" hexadecimal; EConvertError otherwise.
int64_t ParseConfigInt64(std::wstring_view text);
// Currency is the amount times 10000.
String FormatConfigCurrency(int64_t scaled);
int64_t ParseConfigCurrency(std::wstring_view text);
// Dates are days since 30 December 1899 with the time of day as fraction.
String FormatConfigDate(double dt);
String FormatConfigTime(double dt);
String FormatConfigDateTime(double dt);
double ParseConfigDate(std::wstring_view text);
double ParseConfigTime(std::wstring_view text);
double ParseConfigDateTime(std::wstring_view text);
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms);
String BinaryToConfigHex(const void* buffer, size_t size);
// Fills exactly `size` bytes; false when the text is not that many bytes of
// hexadecimal digits.
bool ConfigHexToBinary(std::wstring_view text, void* buffer, size_t size);

// ---------------------------------------------------------------------------
// Stores.

class TXmPersistentConfig;

// What the options need of a store class without an instance.
struct TXmConfigClass {
  const wchar_t* ClassName;
  bool (*SupportsStorageLocation)(TStorageLocation);
  bool (*SupportsReadOnlyConfig)(TStorageLocation);
  std::unique_ptr<TXmPersistentConfig> (*Create)(const String& company, const String& product, TStorageLocation,
                                                 const TXmGetPersistenceTypeFunc&, bool probeOnly);
};

class TXmPersistentConfig {
 public:
  virtual ~TXmPersistentConfig() = default;
  TXmPersistentConfig(const TXmPersistentConfig&) = delete;
  TXmPersistentConfig& operator=(const TXmPersistentConfig&) = delete;

  bool ConfigNotFound = false;
  bool WriteProtectedMark = false;
  bool ProbeOnly = false;

  virtual const wchar_t* ClassName() const = 0;
  virtual TXmPersistenceType GetPersistenceType() const = 0;
  virtual String SafePathName(std::wstring_view name) const = 0;
  virtual String SafeValueName(std::wstring_view name) const = 0;
  virtual bool DeleteKey(std::wstring_view path) = 0;
  virtual bool DeleteValue(std::wstring_view path, std::wstring_view name) = 0;
  virtual bool KeyExists(std::wstring_view path) = 0;
  virtual bool ValueExists(std::wstring_view path, std::wstring_view name) = 0;

  virtual int64_t ReadCurrency(std::wstring_view path, std::wstring_view name) = 0;
  virtual void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) = 0;
  virtual bool ReadBool(std::wstring_view path, std::wstring_view name) = 0;
  virtual double ReadDate(std::wstring_view path, std::wstring_view name) = 0;
  virtual double ReadDateTime(std::wstring_view path, std::wstring_view name) = 0;
  virtual double ReadFloat(std::wstring_view path, std::wstring_view name) = 0;
  virtual int64_t ReadInt64(std::wstring_view path, std::wstring_view name) = 0;
  virtual String ReadString(std::wstring_view path, std::wstring_view name) = 0;
  virtual double ReadTime(std::wstring_view path, std::wstring_view name) = 0;

  virtual void WriteCurrency(std::wstring_view path, std::wstring_view name, int64_t value) = 0;
  virtual void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) = 0;
  virtual void WriteBool(std::wstring_view path, std::wstring_view name, bool value) = 0;
  virtual void WriteDate(std::wstring_view path, std::wstring_view name, double value) = 0;
  virtual void WriteDateTime(std::wstring_view path, std::wstring_view name, double value) = 0;
  virtual void WriteFloat(std::wstring_view path, std::wstring_view name, double value) = 0;
  virtual void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) = 0;
  virtual void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) = 0;
  virtual void WriteTime(std::wstring_view path, std::wstring_view name, double value) = 0;

 protected:
  // Trims and checks the company and product names.
  TXmPersistentConfig(String& company, String& product, bool probeOnly);
  // Fails for writes to a read-only store, unsafe names and (when
  // `mustExist`) missing values.
  void CheckAccess(std::wstring_view path, std::wstring_view name, bool mustExist, bool forWriting);
  bool IsSafeName(std::wstring_view path, std::wstring_view name) const;
};

// 0 the INI store, 1 the registry store, anything else none.
const TXmConfigClass* GetConfigClass(int index);

// The storage choice: the first existing configuration, else the place for
// a new one. `supports` and `exists` are asked per store class index and
// location; a portable copy uses only the portable location, an installed
// copy only the others.
struct TStorageChoice {
  int ClassIndex;
  TStorageLocation Location;
  bool Created;
};
std::optional<TStorageChoice> ChooseStorageCandidate(bool portableCopy,
                                                     const std::function<bool(int, TStorageLocation)>& supports,
                                                     const std::function<bool(int, TStorageLocation)>& exists);
