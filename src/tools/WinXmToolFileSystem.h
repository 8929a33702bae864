#pragma once
// The file tools' files on the Windows file system; two names are one file
// when the system's identity of the file says so (data/XmFileIdentity.h).
#include <windows.h>

#include "data/XmFileIdentity.h"
#include "tools/XmFileTools.h"

class TWinToolFileSystem : public TToolFileSystem {
 public:
  bool FileExists(const String& name) override;
  bool FolderExists(const String& folder) override;
  bool SameFile(const String& a, const String& b) override { return IsSameFile(a, b); }
  bool IsValidFileName(const String& name) override;
  std::unique_ptr<TStream> OpenRead(const String& name, bool shareWrite) override;
  std::unique_ptr<TStream> OpenReadWrite(const String& name) override;
  std::unique_ptr<TStream> Create(const String& name) override;
  void Rename(const String& from, const String& to) override;
  void Delete(const String& name) override;
};
