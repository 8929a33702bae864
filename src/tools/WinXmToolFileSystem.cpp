/*
 * Carries out the file tools' operations with Windows calls and file streams. Opening methods
 * return a stream the caller owns; Rename and Delete turn a failed call into an EOSError with the
 * file's name and the system's message.
 */
#include "tools/WinXmToolFileSystem.h"

#include "foundation/XmSystem.h"
#include "rtl/WinClasses.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

// Call directly after the failed function: the error code is read first, before loading or
// formatting text can change it.
[[noreturn]] void RaiseFileError(int message, const String& name) {
  const DWORD code = GetLastError();
  throw EOSError(Format(LoadStr(message), {name, SysErrorMessage(code)}), code);
}

}  // namespace

bool TWinToolFileSystem::FileExists(const String& name) { return IsExistingFile(name); }

bool TWinToolFileSystem::FolderExists(const String& folder) {
  const DWORD a = GetFileAttributesW(folder.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so the directory test alone would accept a missing
  // path.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Valid means that the cleanup finds nothing to change.
bool TWinToolFileSystem::IsValidFileName(const String& name) { return MakeValidFileName(name, false) == name; }

std::unique_ptr<TStream> TWinToolFileSystem::OpenRead(const String& name, bool shareWrite) {
  return std::make_unique<TFileStream>(name, fmOpenRead | (shareWrite ? fmShareDenyNone : fmShareDenyWrite));
}

std::unique_ptr<TStream> TWinToolFileSystem::OpenReadWrite(const String& name) {
  return std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareDenyWrite);
}

std::unique_ptr<TStream> TWinToolFileSystem::Create(const String& name) {
  return std::make_unique<TFileStream>(name, fmCreate | fmShareDenyWrite);
}

void TWinToolFileSystem::Rename(const String& from, const String& to) {
  // MoveFileW does not replace an existing target; that raises too.
  if (!MoveFileW(from.c_str(), to.c_str())) RaiseFileError(SFileRenameError, from);
}

void TWinToolFileSystem::Delete(const String& name) {
  if (!DeleteFileW(name.c_str())) RaiseFileError(SFileDeleteError, name);
}
