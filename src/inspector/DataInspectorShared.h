#pragma once
// Types shared with converter plug-ins.
#include <cstdint>

enum TDataTypeWidth : int32_t { dtwVariable = 0, dtwFixed = 1 };
