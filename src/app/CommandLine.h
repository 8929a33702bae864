#pragma once
// Command lines: splitting a handed-over command line, turning the
// parameters of one command line into the files to open, and the switches
// that create a configuration instead of starting normally.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/XmPersistentConfig.h"
#include "rtl/SysUtils.h"

// Splits a command line as the program's own parameters are split: blanks
// and control characters separate parameters, double quotes group (and are
// dropped), "" before a parameter is skipped; an empty parameter ends the list.
std::vector<String> SplitCommandLine(std::wstring_view commandLine);

// A command line as the main window receives it: the working folder, this
// program's path (in place of the one the line names), then the line's
// parameters.
std::vector<String> CommandLineItems(const String& workingFolder, const String& programPath,
                                     std::wstring_view commandLine);

// Whether the name is a complete path on its own ("X:\...", "\\server\...").
bool IsAbsolutePath(std::wstring_view path);
// The name as a full path: a name that is not absolute is taken relative to
// `folder` (drive-relative and rooted names by its drive); "." and ".."
// parts are resolved. An empty folder leaves a relative name as it is.
String ResolvePath(std::wstring_view folder, std::wstring_view name);

// One file of a command line.
struct TOpenRequest {
  String FileName;      // full path
  bool ReadOnly = false;
  int64_t Offset = -1;  // caret offset; -1: none
  bool operator==(const TOpenRequest&) const = default;
};

// What a command line asks for: the files to open in order, and the texts of
// parameters that could not be used (a bad "/offset:"), to be reported. A
// bad offset never becomes a file name: its file opens without an offset.
struct TCommandLineRequests {
  std::vector<TOpenRequest> Files;
  std::vector<String> Errors;
};

// `items` as the main window receives them: the working folder, the program
// path, then the parameters. "/readonly" anywhere (any letter case) makes
// every file read-only; "/offset:N" (exactly so) after a file sets its caret
// offset (decimal, or hexadecimal after "$" or "0x", signed 32-bit).
TCommandLineRequests ProcessCommandLine(const std::vector<String>& items);

// The configuration-creation switches "/createconfig:" (shows the options
// first) and "/createdefaultconfig:" with the value "normal" or "readonly".
struct TConfigCreationSwitch {
  bool ShowOptions = false;
  TXmPersistenceType PersistenceType = ptPreserve;
  bool operator==(const TConfigCreationSwitch&) const = default;
};
// Whether any parameter (trimmed, any letter case) begins with one of them.
bool HasConfigCreationSwitch(const std::vector<String>& params);
// Every switch in order when all values are valid; nothing (a normal start)
// when one is not, so that an invalid later value undoes no earlier one.
std::optional<std::vector<TConfigCreationSwitch>> ParseConfigCreationSwitches(const std::vector<String>& params);
// Carries each out through `apply`, in order; an error of one is swallowed
// and the next goes on. An invalid value stops there and answers false (a
// normal start), the switches before it carried out. True when at least
// one was carried out and none was invalid: a configuration run.
bool ProcessConfigCreationSwitches(const std::vector<String>& params,
                                   const std::function<void(const TConfigCreationSwitch&)>& apply);
