#pragma once
// The values of the custom CRC as the settings keep them under
// "\CustomCRC\", with the rule that keeps every value within the width.
#include <cstdint>

#include "rtl/SysUtils.h"

class TCRCGenerator;

// The settings store as the custom CRC uses it (the program's options
// object adapts itself to this).
class TCustomCRCSettingsStore {
 public:
  virtual ~TCustomCRCSettingsStore() = default;
  virtual int64_t ReadInt64Def(const String& path, const String& name, int64_t def) = 0;
  virtual bool ReadBoolDef(const String& path, const String& name, bool def) = 0;
  virtual void WriteInt64(const String& path, const String& name, int64_t value) = 0;
  virtual void WriteBool(const String& path, const String& name, bool value) = 0;
};

struct TCustomCRCSettings {
  int WidthIndex = 3;  // 0..3 for 8, 16, 24, 32 bits
  uint32_t Polynomial = 0;
  uint32_t InitialValue = 0;
  uint32_t FinalXOR = 0;
  bool ReflectInput = false;
  bool ReflectOutput = false;

  int BitWidth() const { return (WidthIndex + 1) * 8; }
  // The largest value of the width: 2^(8 (index + 1)) - 1.
  uint32_t MaxValue() const;
  // Chooses a width: values above its maximum become 0.
  void SetWidthIndex(int index);
  // Reads the values; a stored width that is none of the four, or a value
  // that does not fit, falls back to what the dialog would allow.
  void Load(TCustomCRCSettingsStore& store);
  void Save(TCustomCRCSettingsStore& store) const;
  void ApplyTo(TCRCGenerator& generator) const;
};
