// The headers nearly every test translation unit includes, compiled once per
// build and shared by all test programs (precompiled): parsing them took a
// third of a test batch's compile. Only headers no test configures with
// macros of its own, so that a test sees them as it would include them.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
