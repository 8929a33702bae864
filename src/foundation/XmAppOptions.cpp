/*
 * Passes settings to and from one store object, which Store opens on first use and keeps until it
 * is closed. ChooseStorage picks the store class and location by probing for an existing
 * configuration, and SetPersistenceType changes how writes are treated; when either changes
 * something it drops the open store, so that the next access opens a fitting one. The company and
 * product names come from TXmApplication, so opening a store before that is initialized throws.
 */
#include "foundation/XmAppOptions.h"

#include "foundation/FoundationStrings.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmStartupTools.h"

TXmAppOptions::TXmAppOptions() : storeClass_(GetConfigClass(0)) {
  // The lambda keeps `this`, so the object must stay where it is. A write-protected configuration
  // gets ptDiscard until SetPersistenceType has set a type; from then on that type is answered,
  // protected or not.
  persistenceTypeFunc_ = [this](bool writeProtected) {
    return writeProtected && !persistenceTypeSet_ ? ptDiscard : PersistenceType;
  };
}

TXmAppOptions::~TXmAppOptions() { CloseStore(); }

void TXmAppOptions::CloseStore() { store_.reset(); }

TXmPersistentConfig& TXmAppOptions::Store() {
  if (!store_) {
    store_ = storeClass_->Create(TXmApplication::GetCompanyName(), TXmApplication::GetProductName(), StorageLocation,
                                 persistenceTypeFunc_, false);
    // The store may settle on another type than the one held here, and the write methods test this
    // member, not the store.
    PersistenceType = store_->GetPersistenceType();
  }
  return *store_;
}

void TXmAppOptions::ChooseStorage(bool& created) {
  const String company = TXmApplication::GetCompanyName(), product = TXmApplication::GetProductName();
  auto supports = [](int cls, TStorageLocation l) { return GetConfigClass(cls)->SupportsStorageLocation(l); };
  auto exists = [&](int cls, TStorageLocation l) {
    // The probe is a temporary store, gone when the lambda returns; the true as last argument sets
    // it apart from the store opened for use.
    auto probe = GetConfigClass(cls)->Create(company, product, l, persistenceTypeFunc_, true);
    return !probe->ConfigNotFound;
  };
  auto choice = ChooseStorageCandidate(!XmStartup::IsInstalledCopy(), supports, exists);
  // Thrown before any member changes, so the earlier class, location and open store remain.
  if (!choice) throw EPersistentConfig(LoadStr(SConfigNotFoundNorCreated));
  // Without this, Store would go on returning the store of the former class and location.
  store_.reset();
  storeClass_ = GetConfigClass(choice->ClassIndex);
  storeClassIndex_ = static_cast<uint8_t>(choice->ClassIndex);
  StorageLocation = choice->Location;
  created = choice->Created;
  // An existing configuration is opened at once, which also brings PersistenceType up to date; a
  // new one waits for its first use.
  if (!created) Store();
}

void TXmAppOptions::SetPersistenceType(TXmPersistenceType type) {
  // Checked first, so a refused type leaves the open store and the current type as they were.
  if (type == ptPreserveThenReadOnly && !storeClass_->SupportsReadOnlyConfig(StorageLocation))
    throw EPersistentConfig(LoadStr(SConfigReadOnlyUnsupported),
                            {storeClass_->ClassName, StorageLocationName(StorageLocation)});
  if (type == PersistenceType) return;
  store_.reset();
  PersistenceType = type;
  persistenceTypeSet_ = true;
}

bool TXmAppOptions::ValueExists(std::wstring_view path, std::wstring_view name) { return Store().ValueExists(path, name); }
bool TXmAppOptions::KeyExists(std::wstring_view path) { return Store().KeyExists(path); }

void TXmAppOptions::ReadBinaryData(std::wstring_view path, std::wstring_view name, void* buffer, size_t size) {
  Store().ReadBinaryData(path, name, buffer, size);
}
bool TXmAppOptions::ReadBool(std::wstring_view path, std::wstring_view name) { return Store().ReadBool(path, name); }
int64_t TXmAppOptions::ReadInt64(std::wstring_view path, std::wstring_view name) { return Store().ReadInt64(path, name); }
String TXmAppOptions::ReadString(std::wstring_view path, std::wstring_view name) { return Store().ReadString(path, name); }

bool TXmAppOptions::ReadBoolDef(std::wstring_view path, std::wstring_view name, bool def) noexcept {
  try {
    return ReadBool(path, name);
  } catch (...) {
    return def;
  }
}

int64_t TXmAppOptions::ReadInt64Def(std::wstring_view path, std::wstring_view name, int64_t def) noexcept {
  try {
    return ReadInt64(path, name);
  } catch (...) {
    return def;
  }
}

String TXmAppOptions::ReadStringDef(std::wstring_view path, std::wstring_view name, std::wstring_view def) noexcept {
  try {
    return ReadString(path, name);
  } catch (...) {
    return String(def);
  }
}

void TXmAppOptions::WriteBinaryData(std::wstring_view path, std::wstring_view name, const void* buffer, size_t size) {
  // Opening first: a write-protected file turns the type to ptDiscard.
  auto& store = Store();
  if (PersistenceType != ptDiscard) store.WriteBinaryData(path, name, buffer, size);
}
void TXmAppOptions::WriteBool(std::wstring_view path, std::wstring_view name, bool value) {
  // Opening first: a write-protected file turns the type to ptDiscard.
  auto& store = Store();
  if (PersistenceType != ptDiscard) store.WriteBool(path, name, value);
}
void TXmAppOptions::WriteInt64(std::wstring_view path, std::wstring_view name, int64_t value) {
  // Opening first: a write-protected file turns the type to ptDiscard.
  auto& store = Store();
  if (PersistenceType != ptDiscard) store.WriteInt64(path, name, value);
}
void TXmAppOptions::WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view value) {
  // Opening first: a write-protected file turns the type to ptDiscard.
  auto& store = Store();
  if (PersistenceType != ptDiscard) store.WriteString(path, name, value);
}
bool TXmAppOptions::DeleteKey(std::wstring_view path) {
  // Already discarding: no store is opened just to delete from it. The second test below is needed
  // because opening can itself turn the type to ptDiscard.
  if (PersistenceType == ptDiscard) return false;
  auto& store = Store();
  return PersistenceType != ptDiscard && store.DeleteKey(path);
}

namespace {
std::unique_ptr<TXmAppOptions>& OptionsSlot() {
  static std::unique_ptr<TXmAppOptions> options;
  return options;
}
}  // namespace

TXmAppOptions& GetAppOptions() {
  auto& slot = OptionsSlot();
  if (!slot) slot = std::make_unique<TXmAppOptions>();
  return *slot;
}

// References taken from GetAppOptions are dangling after this. A later call makes a new object
// with the default location and store class, so what ChooseStorage found is forgotten.
void FreeAppOptions() { OptionsSlot().reset(); }
