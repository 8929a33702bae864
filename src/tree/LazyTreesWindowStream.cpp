// The tree stream in files: a file read whole into the tree, and the tree
// written to a file. The stream format itself is the model's.
#include "rtl/ResStr.h"
#include "rtl/RtlStrings.h"
#include "rtl/WinClasses.h"
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::LoadFromFile(const String& fileName) {
  // Nobody writes the file while it is read; it closes on every way out.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  core_->LoadFromStream(&stream);
}

void TBaseLazyTree::SaveToFile(const String& fileName) {
  // Written to a file of its own beside the target first, which takes the
  // target's place only when all of it was written: a failure on the way
  // (a full disk, an event that raises) leaves the old file as it was.
  const size_t slash = fileName.find_last_of(L"\\/");
  const String folder = slash == String::npos ? String(L".") : fileName.substr(0, slash + 1);
  wchar_t temp[MAX_PATH + 16];
  if (!GetTempFileNameW(folder.c_str(), L"ltr", 0, temp)) {
    const DWORD err = GetLastError();
    throw EFCreateError(LoadStr(SFCreateError), {fileName, SysErrorMessage(err)});
  }
  try {
    {
      TFileStream stream(temp, fmCreate);
      core_->SaveToStream(&stream, nullptr);
      FlushFileBuffers(stream.Handle());
    }
    if (!MoveFileExW(temp, fileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD err = GetLastError();
      throw EFCreateError(LoadStr(SFCreateError), {fileName, SysErrorMessage(err)});
    }
  } catch (...) {
    DeleteFileW(temp);
    throw;
  }
}
