#pragma once
// The address-space width of a process (portable, unlike the queries that
// find it out).
#include <cstdint>

enum TProcessBitness : uint8_t { pbUnknown = 0, pb32 = 1, pb64 = 2 };
