/*
 * Forwards the custom CRC's reads and writes unchanged to the options object given at
 * construction. It holds a reference and caches nothing, so that object must outlive the store.
 */
#include "tools/WinXmCustomCRCOptionsStore.h"

#include "foundation/XmAppOptions.h"

int64_t TOptionsCustomCRCSettingsStore::ReadInt64Def(const String& path, const String& name, int64_t def) {
  return options_.ReadInt64Def(path, name, def);
}

bool TOptionsCustomCRCSettingsStore::ReadBoolDef(const String& path, const String& name, bool def) {
  return options_.ReadBoolDef(path, name, def);
}

void TOptionsCustomCRCSettingsStore::WriteInt64(const String& path, const String& name, int64_t value) {
  options_.WriteInt64(path, name, value);
}

void TOptionsCustomCRCSettingsStore::WriteBool(const String& path, const String& name, bool value) {
  options_.WriteBool(path, name, value);
}
