#pragma once
// The two entries of the Explorer context menu of every file ("Open with
// Kov" and its read-only twin) under HKEY_CLASSES_ROOT, and the command line
// that makes an elevated copy of the program set them.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/SysUtils.h"

// The registry command of an entry: the program in quotes, then the file.
String ExplorerOpenCommand(std::wstring_view programPath);
String ExplorerOpenReadOnlyCommand(std::wstring_view programPath);

// "/setexplorercontextmenu True False": the parameters the options dialog
// starts an elevated copy of the program with.
String BuildExplorerContextMenuCommand(bool openEntry, bool readOnlyEntry);
// True when the first parameter (trimmed, any letter case) is
// "/setexplorercontextmenu"; a flag is on only for "True" (trimmed, any case).
bool ParseExplorerContextMenuCommand(const std::vector<String>& params, bool& openEntry, bool& readOnlyEntry);

#ifdef _WIN32
#include <windows.h>

// Whether the entry's command key exists and names this program's path.
bool HasExplorerOpenEntry();
bool HasExplorerOpenReadOnlyEntry();
// Writes or removes each entry whose state differs; tells the shell about
// the change only when one did. Registry errors raise EOSError.
void SetExplorerContextMenu(bool openEntry, bool readOnlyEntry);

// The administrative run. The entry sequence calls it right after the
// interface language is settled and before the application object is
// initialized: no settings store, no single-instance check, no window. True
// when the parameters were the Explorer command; exitCode is then 0 (done)
// or 1 (failed), and the process ends with it.
bool RunAdminCommand(const std::vector<String>& params, int32_t& exitCode);

// Seams for tests: the path written into the commands (default: this
// program's file) and the shell notification (default: SHChangeNotify).
void SetExplorerProgramPath(const String& path);
String ExplorerProgramPath();
void SetExplorerChangeNotifier(std::function<void()> notify);
#endif
