#pragma once
// The program's one configuration object: chooses the store at start-up,
// opens it on first use and funnels every setting through it.
#include <memory>

#include "foundation/XmPersistentConfig.h"

class TXmAppOptions {
 public:
  TXmAppOptions();
  ~TXmAppOptions();
  TXmAppOptions(const TXmAppOptions&) = delete;
  TXmAppOptions& operator=(const TXmAppOptions&) = delete;

  TStorageLocation StorageLocation = slCurrentUserSettings;
  // After a store was opened, that store's own persistence type.
  TXmPersistenceType PersistenceType = ptPreserve;

  // Finds an existing configuration (created = false) or chooses where a
  // new one goes (created = true). EPersistentConfig when there is no place.
  void ChooseStorage(bool& created);
  void SetPersistenceType(TXmPersistenceType type);
  // The store class in use (for messages and tests).
  const TXmConfigClass* StoreClass() const { return storeClass_; }

  bool ValueExists(std::wstring_view path, std::wstring_view name);
  bool KeyExists(std::wstring_view path);
  void ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size);
  bool ReadBool(std::wstring_view path, std::wstring_view name);
  int64_t ReadInt64(std::wstring_view path, std::wstring_view name);
  String ReadString(std::wstring_view path, std::wstring_view name);
  // Any failure, also of opening the store, gives the default.
  bool ReadBoolDef(std::wstring_view path, std::wstring_view name, bool def) noexcept;
  int64_t ReadInt64Def(std::wstring_view path, std::wstring_view name, int64_t def) noexcept;
  String ReadStringDef(std::wstring_view path, std::wstring_view name, std::wstring_view def) noexcept;
  // Writes do nothing while the persistence type is ptDiscard.
  void WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size);
  void WriteBool(std::wstring_view path, std::wstring_view name, bool value);
  void WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value);
  void WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value);
  bool DeleteKey(std::wstring_view path);

  // Frees the open store (an INI store writes its file then).
  void CloseStore();

 private:
  TXmPersistentConfig& Store();
  TXmGetPersistenceTypeFunc persistenceTypeFunc_;
  std::unique_ptr<TXmPersistentConfig> store_;
  const TXmConfigClass* storeClass_;
  uint8_t storeClassIndex_ = 0;
  bool persistenceTypeSet_ = false;
};

// The program's options, created on first use (again after FreeAppOptions).
TXmAppOptions& GetAppOptions();
// Frees the options and closes their store; called at the end of the run.
void FreeAppOptions();
