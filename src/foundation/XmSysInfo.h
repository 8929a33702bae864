#pragma once
// Running processes with their image names and bitness, and Windows
// version questions.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "foundation/XmProcessBitness.h"
#include "rtl/SysUtils.h"

namespace XmSysInfo {
struct TProcessInfo {
  String FileName;
  uint32_t PID = 0;
  TProcessBitness ProcessBitness = pbUnknown;
};
}  // namespace XmSysInfo
using TProcessesInfo = std::vector<XmSysInfo::TProcessInfo>;

// False when no process snapshot could be taken; processes that cannot be
// opened are listed with the snapshot's name and pbUnknown.
bool GetProcessesInfo(bool fullPaths, TProcessesInfo& processes);
TProcessBitness GetProcessBitness(HANDLE process);
constexpr bool IsWindows64Bit() { return true; }  // this is a 64-bit program
bool IsWin2000OrLater();
bool IsWinXPOrLater();
bool IsWinVistaOrLater();
// Major version equal and minor at least, or major greater.
bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor);
