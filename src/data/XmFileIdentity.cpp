/*
 * Tells whether two names lead to one file by comparing volume serial number and file index, so
 * hard links to one file match, and falls back on the names when neither file can be identified.
 */
#include "data/XmFileIdentity.h"

#include "data/XmFileStreams.h"

std::optional<TFileIdentity> GetFileIdentity(const String& fileName) {
  if (fileName.empty()) return std::nullopt;
  // No access to the data is asked, so a file others hold open exclusively
  // still tells which it is.
  HANDLE h = CreateFileW(fileName.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  // Backup semantics let the open succeed on a directory too, so directories are turned away here.
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  // Widened before the shift, as shifting a 32-bit value by 32 is undefined; high 1 and low 2 give
  // 0x100000002.
  return TFileIdentity{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsSameFile(const String& a, const String& b) {
  const auto ia = GetFileIdentity(a), ib = GetFileIdentity(b);
  if (ia && ib) return *ia == *ib;
  // Just one name could be identified, so they count as different without comparing the text.
  if (ia || ib) return false;
  return SameText(ExpandFileName(a), ExpandFileName(b));
}
