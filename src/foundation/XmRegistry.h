#pragma once
// A registry key accessor with 64-bit integer values and a binary read that
// does not fail.
#include <windows.h>

#include "rtl/SysUtils.h"

KOV_DECLARE_EXCEPTION(ERegistryException, Exception);

class TXmRegistry {
 public:
  explicit TXmRegistry(REGSAM access = KEY_ALL_ACCESS) : Access(access) {}
  ~TXmRegistry() { CloseKey(); }
  TXmRegistry(const TXmRegistry&) = delete;
  TXmRegistry& operator=(const TXmRegistry&) = delete;

  HKEY RootKey = HKEY_CURRENT_USER;
  REGSAM Access;

  // Keys are given relative to RootKey; a leading or trailing "\" is ignored.
  bool OpenKey(std::wstring_view key, bool canCreate);
  bool OpenKeyReadOnly(std::wstring_view key);
  void CloseKey();
  HKEY CurrentKey() const { return current_; }
  bool KeyExists(std::wstring_view key);
  // Deletes the key with everything below it.
  bool DeleteKey(std::wstring_view key);

  bool ValueExists(std::wstring_view name);
  bool DeleteValue(std::wstring_view name);
  String ReadString(std::wstring_view name);
  void WriteString(std::wstring_view name, std::wstring_view value);
  int32_t ReadInteger(std::wstring_view name);
  void WriteInteger(std::wstring_view name, int32_t value);
  // REG_QWORD, or REG_DWORD sign-extended.
  int64_t ReadInt64(std::wstring_view name);
  // REG_DWORD within the 32-bit range, else REG_QWORD.
  void WriteInt64(std::wstring_view name, int64_t value);
  // Bytes read; 0 for a missing value, another type or a too small buffer.
  size_t ReadBinaryData(std::wstring_view name, void* buffer, size_t size);
  void WriteBinaryData(std::wstring_view name, const void* buffer, size_t size);

  static String KeyName(std::wstring_view key);

 private:
  void Write(std::wstring_view name, DWORD type, const void* data, size_t size);
  HKEY current_ = nullptr;
};
