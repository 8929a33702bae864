#include "tools/XmCustomCRCSettings.h"

#include "tools/XmCheckNumbers.h"

namespace {
const wchar_t* const kPath = L"\\CustomCRC\\";
}

uint32_t TCustomCRCSettings::MaxValue() const {
  return WidthIndex >= 3 ? 0xFFFFFFFFu : (1u << (8 * (WidthIndex + 1))) - 1;
}

void TCustomCRCSettings::SetWidthIndex(int index) {
  WidthIndex = index < 0 ? 0 : index > 3 ? 3 : index;
  const uint32_t max = MaxValue();
  for (uint32_t* v : {&Polynomial, &InitialValue, &FinalXOR})
    if (*v > max) *v = 0;
}

void TCustomCRCSettings::Load(TCustomCRCSettingsStore& store) {
  const int64_t bits = store.ReadInt64Def(kPath, L"BitWidth", 32);
  auto value = [&](const wchar_t* name) {
    const int64_t v = store.ReadInt64Def(kPath, name, 0);
    return v < 0 || v > 0xFFFFFFFFLL ? 0u : static_cast<uint32_t>(v);
  };
  Polynomial = value(L"Polynom");
  InitialValue = value(L"InitialValue");
  FinalXOR = value(L"FinalXORValue");
  ReflectInput = store.ReadBoolDef(kPath, L"ReflectInput", false);
  ReflectOutput = store.ReadBoolDef(kPath, L"ReflectOutput", false);
  SetWidthIndex(bits == 8 || bits == 16 || bits == 24 || bits == 32 ? static_cast<int>(bits / 8 - 1) : 3);
}

void TCustomCRCSettings::Save(TCustomCRCSettingsStore& store) const {
  store.WriteInt64(kPath, L"BitWidth", BitWidth());
  store.WriteInt64(kPath, L"Polynom", Polynomial);
  store.WriteInt64(kPath, L"InitialValue", InitialValue);
  store.WriteInt64(kPath, L"FinalXORValue", FinalXOR);
  store.WriteBool(kPath, L"ReflectInput", ReflectInput);
  store.WriteBool(kPath, L"ReflectOutput", ReflectOutput);
}

void TCustomCRCSettings::ApplyTo(TCRCGenerator& generator) const {
  generator.SetParams(static_cast<uint8_t>(WidthIndex), Polynomial & MaxValue(), InitialValue & MaxValue(),
                      FinalXOR & MaxValue(), ReflectInput, ReflectOutput);
}
