#pragma once
// The file tools' files on the Windows file system, and the identity of a
// file (volume serial number and file index), which tells whether two names
// reach one file whatever their spelling: letter case, relative and 8.3
// names, hard links.
#include <windows.h>

#include <optional>

#include "tools/XmFileTools.h"

struct TToolFileIdentity {
  DWORD VolumeSerial = 0;
  uint64_t FileIndex = 0;
  bool operator==(const TToolFileIdentity&) const = default;
};
// Nothing for a name that reaches no file (missing, a folder, a bad path).
std::optional<TToolFileIdentity> ToolFileIdentity(const String& fileName);
// Both names reach one file; names of missing files compare as full names
// without regard to letter case.
bool IsSameToolFile(const String& a, const String& b);

class TWinToolFileSystem : public TToolFileSystem {
 public:
  bool FileExists(const String& name) override;
  bool FolderExists(const String& folder) override;
  bool SameFile(const String& a, const String& b) override { return IsSameToolFile(a, b); }
  bool IsValidFileName(const String& name) override;
  std::unique_ptr<TStream> OpenRead(const String& name, bool shareWrite) override;
  std::unique_ptr<TStream> OpenReadWrite(const String& name) override;
  std::unique_ptr<TStream> Create(const String& name) override;
  void Rename(const String& from, const String& to) override;
  void Delete(const String& name) override;
};
