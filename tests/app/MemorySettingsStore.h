/*
 * Stands in for a TSettingsStore in tests: values live as text in a two-level map, first by
 * normalized path, then by value name. Each write turns its argument into text and ends in Put,
 * and each typed read goes through ReadString to Text, so planted and written values take the same
 * way back.
 */
#pragma once
// A settings store in memory that keeps every value as the INI store writes
// it, so a test can plant text that no write would produce.
#include <map>

#include "app/MainSettings.h"
#include "foundation/XmPersistentConfig.h"

namespace apptest {

class TMemorySettingsStore : public TSettingsStore {
 public:
  // Plants the stored text of a value.
  void Put(std::wstring_view path, std::wstring_view name, std::wstring_view text) {
    keys_[NormalizePath(path)][String(name)] = String(text);
  }
  // The stored text, or nullptr.
  const String* Text(std::wstring_view path, std::wstring_view name) const {
    auto k = keys_.find(NormalizePath(path));
    if (k == keys_.end()) return nullptr;
    auto v = k->second.find(String(name));
    // Points into the map: a later Put of the same value changes the text behind it, and the
    // pointer lives no longer than the store.
    return v == k->second.end() ? nullptr : &v->second;
  }
  size_t ValueCount() const {
    size_t n = 0;
    for (auto& [path, values] : keys_) n += values.size();
    return n;
  }

  bool KeyExists(std::wstring_view path) override { return keys_.count(NormalizePath(path)) != 0; }
  bool ValueExists(std::wstring_view path, std::wstring_view name) override { return Text(path, name) != nullptr; }
  int64_t ReadInt64(std::wstring_view path, std::wstring_view name) override {
    return ParseConfigInt64(ReadString(path, name));
  }
  // Any nonzero number counts as true, so a planted "2" reads as true.
  bool ReadBool(std::wstring_view path, std::wstring_view name) override { return ReadInt64(path, name) != 0; }
  String ReadString(std::wstring_view path, std::wstring_view name) override {
    const String* t = Text(path, name);
    // The other reads go through here, so they throw on a missing value too; an empty stored text
    // is not missing.
    if (!t) throw EPersistentConfig(L"missing value " + String(name));
    return *t;
  }
  void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) override {
    if (!ConfigHexToBinary(ReadString(path, name), buffer, size))
      throw EPersistentConfig(L"malformed binary value " + String(name));
  }
  void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) override {
    Put(path, name, IntToStr(value));
  }
  void WriteBool(std::wstring_view path, std::wstring_view name, bool value) override {
    Put(path, name, value ? L"1" : L"0");
  }
  void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) override {
    Put(path, name, value);
  }
  void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) override {
    Put(path, name, BinaryToConfigHex(buffer, size));
  }

 private:
  std::map<String, std::map<String, String>> keys_;
};

}  // namespace apptest
