#pragma once
// Which file a name reaches, whatever its spelling (letter case, relative
// and short 8.3 names, "..", hard links): the system's identity of the file,
// its volume's serial number and its index there. Save as asks it whether a
// name is the document's own file or another document's; the file tools
// whether an output would write over an input or an open document's file.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "rtl/SysUtils.h"

struct TFileIdentity {
  DWORD VolumeSerial = 0;
  uint64_t FileIndex = 0;
  bool operator==(const TFileIdentity&) const = default;
};
// Nothing for a name that names no file (empty, missing, a folder, a bad
// path).
std::optional<TFileIdentity> GetFileIdentity(const String& fileName);
// Both names reach one file; names of missing files compare as full paths
// without regard to letter case.
bool IsSameFile(const String& a, const String& b);
