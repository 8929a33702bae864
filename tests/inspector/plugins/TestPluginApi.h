#pragma once
// What the test plug-in libraries tell the tests: how often each function
// was called, with which instances, and in which order.
#include <cstdint>

struct TestPluginCounters {
  int32_t GetDataTypeConverters;
  int32_t CreateConverter;
  int32_t DestroyConverter;
  int32_t AssignConverter;
  int32_t ChangeByteOrder;
  int32_t BytesToStr;
  int32_t StrToBytes;
  // Instances made and not yet destroyed.
  int32_t Live;
  void* LastCreated;
  void* LastDestroyed;
  void* LastAssignDest;
  void* LastAssignSource;
  // One letter per call of the instance functions: C create, D destroy,
  // A assign, O byte order, B bytes to text, S text to bytes.
  char Log[512];
  int32_t LogLength;
};

// Descriptors of the library with three types.
enum TestPluginType : int32_t {
  // "Plug32": a fixed 4-byte unsigned integer in both byte orders.
  tptFixed32 = 1,
  // "PlugVar": a length byte n (1 to 15) followed by n bytes.
  tptVariable = 2,
  // CreateConverter refuses, without a name.
  tptRefused = 3,
  // The other library's type, reported with width 2.
  tptWidth2 = 4,
};

// Libraries.
#define TEST_PLUGIN_THREE 1
#define TEST_PLUGIN_NO_EXPORT 2
#define TEST_PLUGIN_EXPORT_FAILS 3
#define TEST_PLUGIN_WIDTH2 4
