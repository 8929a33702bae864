#include "tools/WinXmToolFileSystem.h"

#include <vector>

#include "foundation/XmSystem.h"
#include "rtl/WinClasses.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

String FullName(const String& name) {
  DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::vector<wchar_t> buf(n + 1, 0);
  n = GetFullPathNameW(name.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  return String(buf.data(), n);
}

[[noreturn]] void RaiseFileError(int message, const String& name) {
  const DWORD code = GetLastError();
  throw EOSError(Format(LoadStr(message), {name, SysErrorMessage(code)}), code);
}

}  // namespace

std::optional<TToolFileIdentity> ToolFileIdentity(const String& fileName) {
  if (fileName.empty()) return std::nullopt;
  // No access to the data is asked, so a file others hold open exclusively
  // still tells who it is.
  HANDLE h = CreateFileW(fileName.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return TToolFileIdentity{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsSameToolFile(const String& a, const String& b) {
  const auto ia = ToolFileIdentity(a), ib = ToolFileIdentity(b);
  if (ia && ib) return *ia == *ib;
  if (ia || ib) return false;
  return SameText(FullName(a), FullName(b));
}

bool TWinToolFileSystem::FileExists(const String& name) { return IsExistingFile(name); }

bool TWinToolFileSystem::FolderExists(const String& folder) {
  const DWORD a = GetFileAttributesW(folder.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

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
  if (!MoveFileW(from.c_str(), to.c_str())) RaiseFileError(SFileRenameError, from);
}

void TWinToolFileSystem::Delete(const String& name) {
  if (!DeleteFileW(name.c_str())) RaiseFileError(SFileDeleteError, name);
}
