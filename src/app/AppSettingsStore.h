/*
 * Adapts the program's options object to the TSettingsStore interface, so that code written
 * against the interface can use it.
 */
#pragma once
// The main settings' store over the program's configuration object.
#include "app/MainSettings.h"

// A forward declaration is enough because the class holds just a reference; the source file
// includes the full type.
class TXmAppOptions;

class TAppOptionsSettingsStore : public TSettingsStore {
 public:
  explicit TAppOptionsSettingsStore(TXmAppOptions& options) : options_(options) {}
  bool KeyExists(std::wstring_view path) override;
  bool ValueExists(std::wstring_view path, std::wstring_view name) override;
  int64_t ReadInt64(std::wstring_view path, std::wstring_view name) override;
  bool ReadBool(std::wstring_view path, std::wstring_view name) override;
  String ReadString(std::wstring_view path, std::wstring_view name) override;
  void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) override;
  void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) override;
  void WriteBool(std::wstring_view path, std::wstring_view name, bool value) override;
  void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) override;
  void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) override;

 private:
  // Not owned: the options object must outlive this store.
  TXmAppOptions& options_;
};
