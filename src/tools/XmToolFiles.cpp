/*
 * Creates, opens, deletes, replaces and dates files by name, over the Windows API or over the C
 * library, whichever the platform selects when compiling. The create and open functions hand the
 * caller a stream that owns its file, so destroying the stream closes it. On the C library side
 * names pass through UTF-8, and errno supplies the reason given in an exception.
 */
#include "tools/XmToolFiles.h"

#include "rtl/RtlStrings.h"

#ifdef _WIN32
#include "rtl/WinClasses.h"

std::unique_ptr<TStream> CreateToolFile(const String& fileName) {
  return std::make_unique<TFileStream>(fileName, fmCreate | fmShareExclusive);
}

std::unique_ptr<TStream> OpenToolFile(const String& fileName) {
  return std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
}

bool DeleteToolFile(const String& fileName) { return DeleteFileW(fileName.c_str()) != 0; }

// A directory counts as existing too, because only the attribute lookup has to succeed.
bool ToolFileExists(const String& fileName) { return GetFileAttributesW(fileName.c_str()) != INVALID_FILE_ATTRIBUTES; }

void ReplaceToolFile(const String& from, const String& to) {
  // Write-through makes the call return only after the move has reached the disk. Copying is not
  // allowed for, so a move to another volume fails instead of becoming a copy.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw EFCreateError(LoadStr(SFCreateError), {to, SysErrorMessage(GetLastError())});
}

String FileOrCurrentTimeText(const String& fileName) {
  SYSTEMTIME st;
  WIN32_FILE_ATTRIBUTE_DATA fad;
  FILETIME local;
  // An empty name, a failed lookup, a directory or a failed conversion each lead to the current
  // local time.
  if (!fileName.empty() && GetFileAttributesExW(fileName.c_str(), GetFileExInfoStandard, &fad) &&
      !(fad.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && FileTimeToLocalFileTime(&fad.ftLastWriteTime, &local)) {
    FileTimeToSystemTime(&local, &st);
  } else {
    GetLocalTime(&st);
  }
  wchar_t date[128] = {}, time[128] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
  return String(date) + L" " + time;
}

#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Takes over the FILE it is given and closes it when destroyed. A count of zero or less transfers
// nothing, since a negative one would turn into a huge size_t.
class TStdFileStream : public TStream {
 public:
  explicit TStdFileStream(std::FILE* f) : f_(f) {}
  ~TStdFileStream() override { std::fclose(f_); }
  int32_t Read(void* buffer, int32_t count) override {
    return count > 0 ? static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), f_)) : 0;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    return count > 0 ? static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), f_)) : 0;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    if (fseeko(f_, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<int64_t>(ftello(f_));
  }
  void SetSize(int64_t newSize) override {
    // ftruncate works on the descriptor beneath the C library's buffer, so pending bytes are
    // written out first; flushed later, they could lengthen the file again.
    std::fflush(f_);
    if (ftruncate(fileno(f_), static_cast<off_t>(newSize)) != 0) throw EWriteError(LoadStr(SWriteError));
  }

 private:
  std::FILE* f_;
};

String ErrText() { return Utf8ToString(std::strerror(errno)); }

}  // namespace

std::unique_ptr<TStream> CreateToolFile(const String& fileName) {
  std::FILE* f = std::fopen(StringToUtf8(fileName).c_str(), "w+b");
  if (!f) throw EFCreateError(LoadStr(SFCreateError), {fileName, ErrText()});
  return std::make_unique<TStdFileStream>(f);
}

std::unique_ptr<TStream> OpenToolFile(const String& fileName) {
  std::FILE* f = std::fopen(StringToUtf8(fileName).c_str(), "rb");
  if (!f) throw EFOpenError(LoadStr(SFOpenError), {fileName, ErrText()});
  return std::make_unique<TStdFileStream>(f);
}

bool DeleteToolFile(const String& fileName) { return std::remove(StringToUtf8(fileName).c_str()) == 0; }

bool ToolFileExists(const String& fileName) {
  struct stat st;
  return ::stat(StringToUtf8(fileName).c_str(), &st) == 0;
}

void ReplaceToolFile(const String& from, const String& to) {
  // rename replaces an existing target in one step, but it fails when the two names lie on
  // different file systems.
  if (std::rename(StringToUtf8(from).c_str(), StringToUtf8(to).c_str()) != 0)
    throw EFCreateError(LoadStr(SFCreateError), {to, ErrText()});
}

String FileOrCurrentTimeText(const String& fileName) {
  struct stat st;
  std::time_t t = std::time(nullptr);
  // The current time set above stays unless the name belongs to a regular file, so a directory's
  // own time is not used.
  if (!fileName.empty() && ::stat(StringToUtf8(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) t = st.st_mtime;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%x %X", &tm);
  return Utf8ToString(buf);
}

#endif
