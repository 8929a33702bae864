#pragma once
// Form placements kept in the program's options (the settings store).
#include "foundation/XmForms.h"

class TXmAppOptions;

class TOptionsPlacementStore : public TPlacementStore {
 public:
  explicit TOptionsPlacementStore(TXmAppOptions& options) : options_(options) {}
  bool KeyExists(const String& path) override;
  // Raises for a missing value, a value that is no number, or a store that
  // cannot be read: the form then keeps its own placement.
  int64_t ReadInt64(const String& path, const String& name) override;
  void WriteInt64(const String& path, const String& name, int64_t value) override;
  void DeleteKey(const String& path) override;

 private:
  TXmAppOptions& options_;
};
