/*
 * Keeps an application's settings either in registry keys under Software\company\product or in an
 * INI file named after the product. The registry store opens its key anew in each call that needs
 * it, so a write goes straight to the registry, while the INI store reads the file in its
 * constructor, works in memory and writes it back in its destructor. There modified_ and
 * loadFailed_ help decide whether the file is written. The persistence type, fixed at construction
 * by the caller's function, and ProbeOnly limit what a store may change. Failed INI loads and
 * saves go through XmConfigQuestion for a retry.
 */
#include "foundation/XmConfigStores.h"

#include <cstring>

#include "foundation/FoundationStrings.h"
#include "foundation/XmStartupTools.h"
#include "rtl/WinClasses.h"

// Declarations, not a directive: a directive would reach the next files
// of a unity batch.
using XmStartup::CreateFolderPath;
using XmStartup::ExtractFileFolder;
using XmStartup::FileExistsNotFolder;
using XmStartup::FolderExists;
using XmStartup::GetAppSettingsFolder;
using XmStartup::MakeFolderNameSafe;
using XmStartup::TAppSettingsLocation;
using XmStartup::aslAllUsers;
using XmStartup::aslCurrentUser;
using XmStartup::aslPortableSingleUser;

TXmConfigQuestion XmConfigQuestion = [](const String& text, const String& caption, unsigned flags) {
  return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), flags);
};

namespace {

// One factory per store class, with the signature TXmConfigClass holds, so a store can be made
// through its Class record without naming its type.
template <class T>
std::unique_ptr<TXmPersistentConfig> Make(const String& company, const String& product, TStorageLocation location,
                                          const TXmGetPersistenceTypeFunc& func, bool probe) {
  return std::make_unique<T>(company, product, location, func, probe);
}

// The message of a failed load or save, ending with a full stop.
String QuestionText(const String& message) {
  String m = message;
  // Only a last character that sorts after the full stop gets one: "denied" becomes "denied.",
  // while text ending in a full stop or an exclamation mark stays as it is.
  if (!m.empty() && m.back() > L'.') m += L'.';
  return m;
}

}  // namespace

const TXmConfigClass TXmRegistryConfig::Class = {L"TXmRegistryConfig", &TXmRegistryConfig::SupportsStorageLocation,
                                                 &TXmRegistryConfig::SupportsReadOnlyConfig, &Make<TXmRegistryConfig>};
const TXmConfigClass TXmINIConfig::Class = {L"TXmINIConfig", &TXmINIConfig::SupportsStorageLocation,
                                            &TXmINIConfig::SupportsReadOnlyConfig, &Make<TXmINIConfig>};

// An index other than 0 or 1 gives nullptr, so a caller can count up until it gets that.
const TXmConfigClass* GetConfigClass(int index) {
  switch (index) {
    case 0: return &TXmINIConfig::Class;
    case 1: return &TXmRegistryConfig::Class;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Registry store

TXmRegistryConfig::TXmRegistryConfig(String company, String product, TStorageLocation location,
                                     const TXmGetPersistenceTypeFunc& func, bool probeOnly)
    : TXmPersistentConfig(company, product, probeOnly) {
  // The registry store keeps no write-protected mark, so the caller's function is told false;
  // without a function the settings are preserved.
  PersistenceType = func ? func(false) : ptPreserve;
  if (PersistenceType == ptPreserveThenReadOnly)
    throw EPersistentConfig(LoadStr(SConfigReadOnlyUnsupported), {ClassName(), StorageLocationName(location)});
  company = SafePathName(company);
  product = SafePathName(product);
  // The write and delete methods open keys with access_; settings that are to be discarded ask for
  // read rights only, which also work for a user who may not write.
  access_ = PersistenceType == ptDiscard ? KEY_READ : KEY_ALL_ACCESS;
  switch (location) {
    case slCurrentUserSettings: rootKey_ = HKEY_CURRENT_USER; break;
    case slAllUsersSettings: rootKey_ = HKEY_LOCAL_MACHINE; break;
    default: throw EPersistentConfig(LoadStr(SConfigLocationUnsupported), {ClassName(), StorageLocationName(location)});
  }
  rootKeyPath_ = L"\\Software\\" + company + L"\\" + product + L"\\";
  // KeyExists builds on rootKey_ and rootKeyPath_, so both must be set by now. The product's own
  // key decides whether earlier settings count as found.
  ConfigNotFound = !KeyExists(L"\\");
}

String TXmRegistryConfig::SafePathName(std::wstring_view name) const { return MakeFolderNameSafe(name, false); }
String TXmRegistryConfig::SafeValueName(std::wstring_view name) const { return MakeFolderNameSafe(name, false); }

// Drops the root's closing backslash because the normalised path brings its own leading one: for
// company A and product B the root part is \Software\A\B.
String TXmRegistryConfig::BuildKeyPath(std::wstring_view path) const {
  return rootKeyPath_.substr(0, rootKeyPath_.size() - 1) + NormalizePath(path);
}

bool TXmRegistryConfig::KeyExists(std::wstring_view path) {
  TXmRegistry reg(KEY_READ);
  reg.RootKey = rootKey_;
  return reg.KeyExists(BuildKeyPath(path));
}

bool TXmRegistryConfig::ValueExists(std::wstring_view path, std::wstring_view name) {
  TXmRegistry reg(KEY_READ);
  reg.RootKey = rootKey_;
  return reg.OpenKeyReadOnly(BuildKeyPath(path)) && reg.ValueExists(name);
}

// A discarding or probing store answers false, the same as for a key that is not there, so the
// caller gets no error.
bool TXmRegistryConfig::DeleteKey(std::wstring_view path) {
  if (PersistenceType == ptDiscard || ProbeOnly) return false;
  TXmRegistry reg(access_);
  reg.RootKey = rootKey_;
  String key = BuildKeyPath(path);
  return reg.KeyExists(key) && reg.DeleteKey(key);
}

bool TXmRegistryConfig::DeleteValue(std::wstring_view path, std::wstring_view name) {
  if (PersistenceType == ptDiscard || ProbeOnly) return false;
  TXmRegistry reg(access_);
  reg.RootKey = rootKey_;
  // The key is opened without leave to create it, so deleting from a missing path does not leave
  // an empty key behind.
  return reg.OpenKey(BuildKeyPath(path), false) && reg.DeleteValue(name);
}

// The caller owns reg and gets the same object back, which lets each reader open and read in one
// expression. A key that does not open raises an error with the path and value name.
TXmRegistry& TXmRegistryConfig::OpenForRead(std::wstring_view path, std::wstring_view name, TXmRegistry& reg) {
  String p = NormalizePath(path);
  CheckAccess(p, name, true, false);
  reg.RootKey = rootKey_;
  if (!reg.OpenKeyReadOnly(BuildKeyPath(p))) throw ERegistryException(LoadStr(SRegFailedToGetData), {p + String(name)});
  return reg;
}

TXmRegistry& TXmRegistryConfig::OpenForWrite(std::wstring_view path, std::wstring_view name, TXmRegistry& reg) {
  String p = NormalizePath(path);
  CheckAccess(p, name, false, true);
  if (ProbeOnly) throw EPersistentConfig(LoadStr(SConfigReadOnly));
  reg.RootKey = rootKey_;
  if (!reg.OpenKey(BuildKeyPath(p), true)) throw ERegistryException(LoadStr(SRegFailedToSetData), {p + String(name)});
  return reg;
}

// The 64-bit value is stored as its 8 raw bytes; an entry of another length raises an error rather
// than giving a partly filled number.
int64_t TXmRegistryConfig::ReadCurrency(std::wstring_view path, std::wstring_view name) {
  TXmRegistry reg(KEY_READ);
  int64_t v = 0;
  if (OpenForRead(path, name, reg).ReadBinaryData(name, &v, 8) != 8)
    throw ERegistryException(LoadStr(SRegInvalidDataType), {name});
  return v;
}

double TXmRegistryConfig::ReadDouble(std::wstring_view path, std::wstring_view name) {
  TXmRegistry reg(KEY_READ);
  double v = 0;
  if (OpenForRead(path, name, reg).ReadBinaryData(name, &v, 8) != 8)
    throw ERegistryException(LoadStr(SRegInvalidDataType), {name});
  return v;
}

void TXmRegistryConfig::ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) {
  TXmRegistry reg(KEY_READ);
  // Read into a scratch buffer first: the caller's buffer stays untouched unless exactly size
  // bytes came back. A size of 0 counts as an error too.
  std::vector<uint8_t> tmp(size);
  if (OpenForRead(path, name, reg).ReadBinaryData(name, tmp.data(), size) != size || size == 0)
    throw EPersistentConfig(LoadStr(SConfigBinaryInvalid), {NormalizePath(path) + String(name)});
  std::memcpy(buffer, tmp.data(), size);
}

bool TXmRegistryConfig::ReadBool(std::wstring_view path, std::wstring_view name) {
  TXmRegistry reg(KEY_READ);
  return OpenForRead(path, name, reg).ReadInteger(name) != 0;
}

int64_t TXmRegistryConfig::ReadInt64(std::wstring_view path, std::wstring_view name) {
  TXmRegistry reg(KEY_READ);
  return OpenForRead(path, name, reg).ReadInt64(name);
}

String TXmRegistryConfig::ReadString(std::wstring_view path, std::wstring_view name) {
  TXmRegistry reg(KEY_READ);
  return OpenForRead(path, name, reg).ReadString(name);
}

void TXmRegistryConfig::WriteCurrency(std::wstring_view path, std::wstring_view name, int64_t value) {
  TXmRegistry reg(access_);
  OpenForWrite(path, name, reg).WriteBinaryData(name, &value, 8);
}

void TXmRegistryConfig::WriteDouble(std::wstring_view path, std::wstring_view name, double value) {
  TXmRegistry reg(access_);
  OpenForWrite(path, name, reg).WriteBinaryData(name, &value, 8);
}

void TXmRegistryConfig::WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) {
  TXmRegistry reg(access_);
  OpenForWrite(path, name, reg).WriteBinaryData(name, buffer, size);
}

// Stored as an integer; ReadBool takes any non-zero number as true, not just the 1 written here.
void TXmRegistryConfig::WriteBool(std::wstring_view path, std::wstring_view name, bool value) {
  TXmRegistry reg(access_);
  OpenForWrite(path, name, reg).WriteInteger(name, value ? 1 : 0);
}

void TXmRegistryConfig::WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) {
  TXmRegistry reg(access_);
  OpenForWrite(path, name, reg).WriteInt64(name, value);
}

void TXmRegistryConfig::WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) {
  TXmRegistry reg(access_);
  OpenForWrite(path, name, reg).WriteString(name, value);
}

// ---------------------------------------------------------------------------
// INI store

TXmINIConfig::TXmINIConfig(String company, String product, TStorageLocation location,
                           const TXmGetPersistenceTypeFunc& func, bool probeOnly)
    : TXmPersistentConfig(company, product, probeOnly) {
  // Taken before SafePathName changes the name, so the question boxes show the product as the
  // caller wrote it.
  caption_ = product;
  company = SafePathName(company);
  product = SafePathName(product);
  TAppSettingsLocation asl = location == slCurrentUserSettings ? aslCurrentUser
                             : location == slAllUsersSettings  ? aslAllUsers
                                                               : aslPortableSingleUser;
  String folder = GetAppSettingsFolder(company, product, asl);
  ini_.SetFileName(XmStartup::AddTrailingBackslash(folder) + product + L".ini");
  // Noted before Load, which treats a missing file as empty settings and would hide the
  // difference.
  ConfigNotFound = !FileExistsNotFolder(ini_.FileName());
  // A probe only asks whether the file is there; loading it would ask the
  // user about an unreadable file once more before the real opening does.
  if (!probeOnly) Load();
  ini_.CaseSensitive = false;
  if (ini_.ValueExists(L"\\", L"WriteProtected")) {
    // A mark we cannot read right counts as set: never overwrite such a file.
    int64_t v;
    // A mark of "1" or "abc" counts as set, "0" as not set.
    WriteProtectedMark = !TryStrToInt64(DecodeString(ini_.ReadString(L"\\", L"WriteProtected", L"")), v) || v != 0;
  }
  // Asked only after the mark is known, since the function gets it as its argument and may choose
  // by it.
  PersistenceType = func ? func(WriteProtectedMark) : ptPreserve;
  modified_ = false;
}

// Tries until the text is in memory, the file proves missing, or the user gives up; only the last
// sets loadFailed_.
void TXmINIConfig::Load() {
  for (;;) {
    try {
      // Each try starts empty, so a retry cannot mix with what an earlier one left.
      ini_.Clear();
      // A missing file or folder is a normal first start and raises no question. Any other failure
      // goes on to the open below, whose exception carries the message for the user.
      if (GetFileAttributesW(ini_.FileName().c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return;  // no file: empty
      }
      TFileStream f(ini_.FileName(), fmOpenRead | fmShareDenyWrite);
      int64_t size = f.GetSize();
      if (size > 0x7FFFFFFF) throw EReadError(LoadStr(SIniEncodingUnknown), {ini_.FileName()});
      std::string bytes(static_cast<size_t>(size), '\0');
      f.ReadBuffer(bytes.data(), size);
      ini_.SetText(TMemIniFile::DecodeBytes(bytes));
      return;
    } catch (const Exception& e) {
      if (XmConfigQuestion(QuestionText(e.Message), caption_, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY) {
        ini_.Clear();
        // Keeps the destructor from replacing the unreadable file with the empty settings now in
        // memory.
        loadFailed_ = true;
        return;
      }
    }
  }
}

void TXmINIConfig::Save() {
  const String& file = ini_.FileName();
  for (;;) {
    try {
      String folder = XmStartup::AddTrailingBackslash(ExtractFileFolder(file));
      if (!FolderExists(folder) && !CreateFolderPath(folder)) RaiseLastOSError();
      // MoveFileExW cannot replace a read-only file, and the destructor may have set that
      // attribute in an earlier run, so it is cleared first.
      DWORD attr = GetFileAttributesW(file.c_str());
      if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(file.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
      // Written beside the file and then moved over it, so a failure half
      // way never leaves a truncated settings file.
      String temp = file + L".tmp";
      {
        // The block closes the stream before the move, which would fail while the file is open for
        // exclusive use.
        TFileStream f(temp, fmCreate | fmShareExclusive);
        std::string bytes = ini_.EncodeBytes();
        f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        FlushFileBuffers(f.Handle());
      }
      if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Kept at once, since DeleteFileW can overwrite the thread's last error.
        DWORD err = GetLastError();
        DeleteFileW(temp.c_str());
        RaiseOSError(err);
      }
      return;
    } catch (const Exception& e) {
      if (XmConfigQuestion(QuestionText(e.Message), caption_, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY) return;
    }
  }
}

// The one place where changes reach the file. Nothing is written for a discarding or probing
// store, nor after a failed load.
TXmINIConfig::~TXmINIConfig() {
  if (PersistenceType == ptDiscard || ProbeOnly || loadFailed_) return;
  try {
    // The mark goes into the settings before they are saved, so the next opening can pass it to
    // the caller's function.
    if (PersistenceType == ptPreserveThenReadOnly) {
      ini_.WriteString(L"\\", L"WriteProtected", L"1");
      modified_ = true;
    } else if (ini_.ValueExists(L"\\", L"WriteProtected")) {
      // The settings are to stay writable now, so an old mark is taken out; that alone makes the
      // file due for saving.
      ini_.DeleteKey(L"\\", L"WriteProtected");
      modified_ = true;
    }
    if (modified_) Save();
    // Done after Save, because Save clears this attribute and moves a new file into place. The
    // attributes are read again, as there may be no file if saving was given up.
    if (PersistenceType == ptPreserveThenReadOnly) {
      DWORD attr = GetFileAttributesW(ini_.FileName().c_str());
      if (attr != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(ini_.FileName().c_str(), attr | FILE_ATTRIBUTE_READONLY);
    }
  } catch (...) {
    // A destructor reports nothing further; the question box was the report.
  }
}

String TXmINIConfig::SafePathName(std::wstring_view name) const { return MakeFolderNameSafe(name, false); }
String TXmINIConfig::SafeValueName(std::wstring_view name) const { return MakeFolderNameSafe(name, true); }

// A section counts as present only if it holds at least one value.
bool TXmINIConfig::KeyExists(std::wstring_view path) { return ini_.ValueCount(NormalizePath(path)) > 0; }

bool TXmINIConfig::ValueExists(std::wstring_view path, std::wstring_view name) {
  return ini_.ValueExists(NormalizePath(path), name);
}

// Erases the section and the ones below it by comparing the start of their names without regard to
// case: deleting \Main also takes \Main\Sub and \MAIN\Sub.
bool TXmINIConfig::DeleteKey(std::wstring_view path) {
  if (PersistenceType == ptDiscard || ProbeOnly) return false;
  String p = NormalizePath(path);
  bool existed = KeyExists(p);
  for (const auto& section : ini_.ReadSections()) {
    if (section.size() >= p.size() && SameText(std::wstring_view(section).substr(0, p.size()), p)) {
      ini_.EraseSection(section);
      modified_ = true;
    }
  }
  return existed;
}

bool TXmINIConfig::DeleteValue(std::wstring_view path, std::wstring_view name) {
  if (PersistenceType == ptDiscard || ProbeOnly) return false;
  String p = NormalizePath(path);
  // A missing value returns early and leaves modified_ alone, so it causes no saving.
  if (!ini_.ValueExists(p, name)) return false;
  ini_.DeleteKey(p, name);
  modified_ = true;
  return true;
}

// The typed readers all fetch their text here, so the access check and the decoding apply to each
// of them.
String TXmINIConfig::ReadString(std::wstring_view path, std::wstring_view name) {
  String p = NormalizePath(path);
  CheckAccess(p, name, true, false);
  return DecodeString(ini_.ReadString(p, name, L""));
}

int64_t TXmINIConfig::ReadInt64(std::wstring_view path, std::wstring_view name) {
  return ParseConfigInt64(ReadString(path, name));
}
bool TXmINIConfig::ReadBool(std::wstring_view path, std::wstring_view name) { return ReadInt64(path, name) != 0; }
double TXmINIConfig::ReadFloat(std::wstring_view path, std::wstring_view name) {
  return ParseConfigFloat(ReadString(path, name));
}
int64_t TXmINIConfig::ReadCurrency(std::wstring_view path, std::wstring_view name) {
  return ParseConfigCurrency(ReadString(path, name));
}
double TXmINIConfig::ReadDate(std::wstring_view path, std::wstring_view name) {
  return ParseConfigDate(ReadString(path, name));
}
double TXmINIConfig::ReadDateTime(std::wstring_view path, std::wstring_view name) {
  return ParseConfigDateTime(ReadString(path, name));
}
double TXmINIConfig::ReadTime(std::wstring_view path, std::wstring_view name) {
  return ParseConfigTime(ReadString(path, name));
}

void TXmINIConfig::ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) {
  String text = ReadString(path, name);
  if (!ConfigHexToBinary(text, buffer, size))
    throw EPersistentConfig(LoadStr(SConfigBinaryInvalid), {NormalizePath(path) + String(name)});
}

// The typed writers all end here with their value as text. It changes only the copy in memory and
// sets modified_; the destructor does the saving.
void TXmINIConfig::WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) {
  if (PersistenceType == ptDiscard || ProbeOnly) throw EPersistentConfig(LoadStr(SConfigReadOnly));
  String p = NormalizePath(path);
  CheckAccess(p, name, false, false);
  ini_.WriteString(p, name, EncodeString(value));
  modified_ = true;
}

void TXmINIConfig::WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) {
  WriteString(path, name, IntToStr(value));
}
void TXmINIConfig::WriteBool(std::wstring_view path, std::wstring_view name, bool value) {
  WriteString(path, name, value ? L"1" : L"0");
}
void TXmINIConfig::WriteFloat(std::wstring_view path, std::wstring_view name, double value) {
  WriteString(path, name, FormatConfigFloat(value));
}
// FormatConfigCurrency pairs with the ParseConfigCurrency of the reader; the two forms must stay
// in step or stored amounts no longer read back.
void TXmINIConfig::WriteCurrency(std::wstring_view path, std::wstring_view name, int64_t value) {
  WriteString(path, name, FormatConfigCurrency(value));
}
// Dates and times are written in the invariant form they are read in.
void TXmINIConfig::WriteDate(std::wstring_view path, std::wstring_view name, double value) {
  WriteString(path, name, FormatConfigDate(value));
}
void TXmINIConfig::WriteDateTime(std::wstring_view path, std::wstring_view name, double value) {
  WriteString(path, name, FormatConfigDateTime(value));
}
void TXmINIConfig::WriteTime(std::wstring_view path, std::wstring_view name, double value) {
  WriteString(path, name, FormatConfigTime(value));
}
void TXmINIConfig::WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) {
  WriteString(path, name, BinaryToConfigHex(buffer, size));
}
