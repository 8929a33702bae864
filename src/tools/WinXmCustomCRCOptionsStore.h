#pragma once
// The custom CRC's values kept in the program's options (the settings store).
#include "tools/XmCustomCRCSettings.h"

class TXmAppOptions;

class TOptionsCustomCRCSettingsStore : public TCustomCRCSettingsStore {
 public:
  explicit TOptionsCustomCRCSettingsStore(TXmAppOptions& options) : options_(options) {}
  // Any failure (missing value, not a number, unreadable store) gives `def`.
  int64_t ReadInt64Def(const String& path, const String& name, int64_t def) override;
  bool ReadBoolDef(const String& path, const String& name, bool def) override;
  // Nothing is written while the settings are read only.
  void WriteInt64(const String& path, const String& name, int64_t value) override;
  void WriteBool(const String& path, const String& name, bool value) override;

 private:
  TXmAppOptions& options_;
};
