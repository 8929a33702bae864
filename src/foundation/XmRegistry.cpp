/*
 * Reads and writes typed values in one open registry key, and opens, tests and deletes keys
 * relative to RootKey. The value methods work on the handle that the last successful open left in
 * current_, so an open has to come first; KeyExists and DeleteKey take their own path and leave
 * that handle alone. String and integer reads and all writes throw on failure, while the other
 * operations report it in their result.
 */
#include "foundation/XmRegistry.h"

#include <cstring>
#include <vector>

#include "foundation/FoundationStrings.h"

// "\Software\App\" becomes "Software\App"; separators inside the path stay. A path of nothing but
// "\" becomes empty, which stands for RootKey itself.
String TXmRegistry::KeyName(std::wstring_view key) {
  while (!key.empty() && key.front() == L'\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == L'\\') key.remove_suffix(1);
  return String(key);
}

bool TXmRegistry::OpenKey(std::wstring_view key, bool canCreate) {
  HKEY h = nullptr;
  String k = KeyName(key);
  LONG r = canCreate ? RegCreateKeyExW(RootKey, k.c_str(), 0, nullptr, 0, Access, nullptr, &h, nullptr)
                     : RegOpenKeyExW(RootKey, k.c_str(), 0, Access, &h);
  if (r != ERROR_SUCCESS) return false;
  // The old key is closed only after the new one has opened, so a failed call leaves the current
  // key in use.
  CloseKey();
  current_ = h;
  return true;
}

bool TXmRegistry::OpenKeyReadOnly(std::wstring_view key) {
  HKEY h = nullptr;
  // Asks for KEY_READ whatever Access holds, so a key the user may not change can still be opened;
  // writing through this handle then throws.
  if (RegOpenKeyExW(RootKey, KeyName(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  CloseKey();
  current_ = h;
  return true;
}

void TXmRegistry::CloseKey() {
  if (current_) RegCloseKey(current_);
  current_ = nullptr;
}

bool TXmRegistry::KeyExists(std::wstring_view key) {
  HKEY h;
  if (RegOpenKeyExW(RootKey, KeyName(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

bool TXmRegistry::DeleteKey(std::wstring_view key) {
  String k = KeyName(key);
  if (k.empty()) return false;  // never the whole root
  if (RegDeleteTreeW(RootKey, k.c_str()) != ERROR_SUCCESS) return false;
  // A key that still opens after its tree was deleted is removed on its own, and that second
  // deletion decides the result.
  return !KeyExists(k) || RegDeleteKeyW(RootKey, k.c_str()) == ERROR_SUCCESS;
}

bool TXmRegistry::ValueExists(std::wstring_view name) {
  return current_ && RegQueryValueExW(current_, String(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TXmRegistry::DeleteValue(std::wstring_view name) {
  return current_ && RegDeleteValueW(current_, String(name).c_str()) == ERROR_SUCCESS;
}

String TXmRegistry::ReadString(std::wstring_view name) {
  String n(name);
  DWORD type = 0, size = 0;
  if (!current_ || RegQueryValueExW(current_, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    throw ERegistryException(LoadStr(SRegFailedToGetData), {name});
  // REG_EXPAND_SZ text comes back as stored, with its environment variables unexpanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException(LoadStr(SRegInvalidDataType), {name});
  // The size is in bytes: "abc" with its terminator takes 8, which gives 4 characters and one
  // spare. A value that grows between the two queries makes the second one fail and throws.
  std::vector<wchar_t> buf(size / 2 + 1, 0);
  if (RegQueryValueExW(current_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
    throw ERegistryException(LoadStr(SRegFailedToGetData), {name});
  // Registry text may be stored with or without a terminator, so the length comes from the size
  // and trailing zeros are cut: 4 becomes 3 for "abc".
  size_t len = size / 2;
  while (len > 0 && buf[len - 1] == 0) --len;
  return String(buf.data(), len);
}

void TXmRegistry::Write(std::wstring_view name, DWORD type, const void* data, size_t size) {
  if (!current_ || RegSetValueExW(current_, String(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                                  static_cast<DWORD>(size)) != ERROR_SUCCESS)
    throw ERegistryException(LoadStr(SRegFailedToSetData), {name});
}

void TXmRegistry::WriteString(std::wstring_view name, std::wstring_view value) {
  String v(value);
  // The added character stores the terminating zero as part of the REG_SZ data.
  Write(name, REG_SZ, v.c_str(), (v.size() + 1) * sizeof(wchar_t));
}

int32_t TXmRegistry::ReadInteger(std::wstring_view name) {
  DWORD type = 0, size = 4, value = 0;
  LONG r = current_ ? RegQueryValueExW(current_, String(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size)
                    : ERROR_INVALID_HANDLE;
  if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) throw ERegistryException(LoadStr(SRegFailedToGetData), {name});
  // An 8-byte REG_QWORD does not fit the 4 bytes and gives ERROR_MORE_DATA, which is reported as a
  // wrong type rather than as a failed read.
  if (r == ERROR_MORE_DATA || type != REG_DWORD) throw ERegistryException(LoadStr(SRegInvalidDataType), {name});
  return static_cast<int32_t>(value);
}

void TXmRegistry::WriteInteger(std::wstring_view name, int32_t value) { Write(name, REG_DWORD, &value, 4); }

int64_t TXmRegistry::ReadInt64(std::wstring_view name) {
  DWORD type = 0, size = 8;
  uint8_t buf[8] = {};
  if (!current_ ||
      RegQueryValueExW(current_, String(name).c_str(), nullptr, &type, buf, &size) != ERROR_SUCCESS)
    throw ERegistryException(LoadStr(SRegFailedToGetData), {name});
  if (type == REG_QWORD && size == 8) {
    int64_t v;
    std::memcpy(&v, buf, 8);
    return v;
  }
  if (type == REG_DWORD && size == 4) {
    // Going through the signed type keeps negative numbers: a stored 0xFFFFFFFF reads as -1, not
    // 4294967295.
    int32_t v;
    std::memcpy(&v, buf, 4);
    return v;
  }
  throw ERegistryException(LoadStr(SRegInvalidDataType), {name});
}

void TXmRegistry::WriteInt64(std::wstring_view name, int64_t value) {
  // -5 is stored as a REG_DWORD, which both integer reads return as -5; 3000000000 exceeds
  // INT32_MAX and becomes a REG_QWORD, which ReadInteger refuses.
  if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteInteger(name, static_cast<int32_t>(value));
    return;
  }
  Write(name, REG_QWORD, &value, 8);
}

size_t TXmRegistry::ReadBinaryData(std::wstring_view name, void* buffer, size_t size) {
  DWORD type = 0, len = 0;
  String n(name);
  if (!current_ || RegQueryValueExW(current_, n.c_str(), nullptr, &type, nullptr, &len) != ERROR_SUCCESS) return 0;
  // Checked before the data is fetched, so an unsuitable value leaves the buffer untouched. A
  // stored value of no bytes also gives 0, just like a missing one.
  if (type != REG_BINARY || len > size) return 0;
  if (RegQueryValueExW(current_, n.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &len) != ERROR_SUCCESS) return 0;
  return len;
}

void TXmRegistry::WriteBinaryData(std::wstring_view name, const void* buffer, size_t size) {
  Write(name, REG_BINARY, buffer, size);
}
