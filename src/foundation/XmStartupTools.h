#pragma once
// Path, file, version-block and process tools that the language choice at
// start-up and the settings store share.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

namespace XmStartup {

enum TAppSettingsLocation : uint8_t { aslCurrentUser = 0, aslAllUsers = 1, aslPortableSingleUser = 2 };
using TAppSettingsLocations = std::vector<TAppSettingsLocation>;

// The name reduced to letters, digits, "-", "_" and (unless removeSpaces)
// blanks: letters outside Windows-1252 take the code page's best fit,
// accented letters become their base letters, marks and a few symbols
// disappear, every other character becomes "_"; no surrounding blanks.
String MakeFolderNameSafe(std::wstring_view name, bool removeSpaces);

// Adds "\" unless the path is empty or already ends with one.
String AddTrailingBackslash(std::wstring_view path);
// Removes one trailing "\".
String RemoveTrailingBackslash(std::wstring_view path);
// The last path component; empty when the path ends with ":" or "\".
String ExtractFileNamePart(std::wstring_view path);
// The path without its file-name part (the trailing "\" stays).
String ExtractFileFolder(std::wstring_view path);
// The folder of `path` + "Langs\".
String GetLangsFolder(std::wstring_view path);
// Whether an uninstall entry's location names the program's folder; Windows
// paths compare without letter case.
bool IsSameInstallFolder(std::wstring_view installLocation, std::wstring_view programFile);
// The file name with its extension replaced ("" removes it); empty for an
// empty file-name part.
String ReplaceExtension(std::wstring_view path, std::wstring_view ext);

#ifdef _WIN32
String GetProgramFileName();
bool IsInstalledCopy();
TAppSettingsLocations GetAppSettingsLocations();
String GetAppSettingsFolder(std::wstring_view company, std::wstring_view product, TAppSettingsLocation location);
String RenameFileExtension(std::wstring_view path, std::wstring_view ext);
bool FolderExists(std::wstring_view path);
bool FileExistsNotFolder(std::wstring_view path);
bool CreateFolderPath(std::wstring_view path);
// 8-bit text of a code page as UTF-16 (with MultiByteToWideChar's flags),
// and UTF-16 as that code page's bytes; empty when nothing converts.
String CodePageToWide(std::string_view bytes, uint32_t codePage, uint32_t flags = 0);
std::string WideToCodePage(std::wstring_view text, uint32_t codePage);
// The whole file as 8-bit text; empty on any failure.
std::string ReadFileBytes(std::wstring_view path);
// Replaces the file by `content`; true only when every byte was written.
bool WriteFileBytes(std::wstring_view path, std::string_view content);
bool GetFileVersionString(std::wstring_view fileName, std::wstring_view entryName, uint32_t& langAndCodePage,
                          String& value);
bool GetFileLanguageID(std::wstring_view fileName, uint16_t& langId);
String GetFileCompanyName(std::wstring_view fileName);
String GetFileProductName(std::wstring_view fileName);
String GetFileInternalName(std::wstring_view fileName);

// Receives the awaited process handle whenever input arrives during a wait.
class TMessageProcessor {
 public:
  virtual ~TMessageProcessor() = default;
  virtual void ProcessMessages(void* processHandle) = 0;
};
// Starts the command line and waits for it; 0 or a Windows error code.
uint32_t RunAndWait(std::wstring_view commandLine, uint16_t showCmd, TMessageProcessor* processor, uint32_t& exitCode);
uint32_t ShellExecuteAndWait(std::wstring_view verb, std::wstring_view fileName, std::wstring_view parameters,
                             std::wstring_view directory, void* wnd, int showCmd, TMessageProcessor* processor,
                             uint32_t& exitCode);
uint32_t RunElevatedAndWait(std::wstring_view fileName, std::wstring_view parameters, std::wstring_view directory,
                            void* wnd, int showCmd, TMessageProcessor* processor, uint32_t& exitCode);
uint32_t ShellOpenAndWait(std::wstring_view fileName, std::wstring_view parameters, std::wstring_view directory,
                          void* wnd, int showCmd, TMessageProcessor* processor, uint32_t& exitCode);
#endif

}  // namespace XmStartup
