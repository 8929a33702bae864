/*
 * Forwards each read, write and existence check of the settings store to the options object given
 * at construction, adding no caching, conversion or error handling of its own.
 */
#include "app/AppSettingsStore.h"

#include "foundation/XmAppOptions.h"

// Tests for the key alone; ValueExists below asks about a named value under it.
bool TAppOptionsSettingsStore::KeyExists(std::wstring_view path) { return options_.KeyExists(path); }
bool TAppOptionsSettingsStore::ValueExists(std::wstring_view path, std::wstring_view name) {
  return options_.ValueExists(path, name);
}
int64_t TAppOptionsSettingsStore::ReadInt64(std::wstring_view path, std::wstring_view name) {
  return options_.ReadInt64(path, name);
}
bool TAppOptionsSettingsStore::ReadBool(std::wstring_view path, std::wstring_view name) {
  return options_.ReadBool(path, name);
}
String TAppOptionsSettingsStore::ReadString(std::wstring_view path, std::wstring_view name) {
  return options_.ReadString(path, name);
}
void TAppOptionsSettingsStore::ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer,
                                              size_t size) {
  // The caller owns the buffer and must provide at least size bytes; neither is checked here.
  options_.ReadBinaryData(path, name, buffer, size);
}
void TAppOptionsSettingsStore::WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) {
  options_.WriteInt64(path, name, value);
}
void TAppOptionsSettingsStore::WriteBool(std::wstring_view path, std::wstring_view name, bool value) {
  options_.WriteBool(path, name, value);
}
void TAppOptionsSettingsStore::WriteString(std::wstring_view path, std::wstring_view name,
                                           std::wstring_view value) {
  // The return value and any exception behaviour of these calls are those of options_, since
  // nothing is caught or translated on the way.
  options_.WriteString(path, name, value);
}
void TAppOptionsSettingsStore::WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer,
                                               size_t size) {
  options_.WriteBinaryData(path, name, buffer, size);
}
