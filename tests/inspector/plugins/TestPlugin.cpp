// One test plug-in library (TEST_PLUGIN_KIND says which), built as a real
// x64 DLL.
#include <cstdint>
#include <cstring>

#include "TestPluginApi.h"

// The descriptor layout, written out as a plug-in author would.
struct TestPluginDescriptor {
  void* ClassIdentifier;
  void* (*CreateConverter)(void*, const char16_t**, int32_t*, int32_t*, uint8_t*);
  void (*DestroyConverter)(void*);
  void (*AssignConverter)(void*, void*);
  void (*ChangeByteOrder)(void*, uint8_t*, int32_t, int32_t);
  int32_t (*BytesToStr)(void*, const uint8_t*, int32_t, int32_t, int32_t*, const char16_t**);
  int32_t (*StrToBytes)(void*, const char16_t*, int32_t, const uint8_t**, int32_t*);
};
static_assert(sizeof(TestPluginDescriptor) == 56);

#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#include "TestPluginImpl.inc"
