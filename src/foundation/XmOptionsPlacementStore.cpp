#include "foundation/XmOptionsPlacementStore.h"

#include "foundation/XmAppOptions.h"

bool TOptionsPlacementStore::KeyExists(const String& path) { return options_.KeyExists(path); }

int64_t TOptionsPlacementStore::ReadInt64(const String& path, const String& name) {
  return options_.ReadInt64(path, name);
}

void TOptionsPlacementStore::WriteInt64(const String& path, const String& name, int64_t value) {
  options_.WriteInt64(path, name, value);
}

// The store answers false for a missing key, which is no error here.
void TOptionsPlacementStore::DeleteKey(const String& path) { options_.DeleteKey(path); }
