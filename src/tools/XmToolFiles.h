#pragma once
// Files the tools write and read: the Windows file stream on Windows, the C
// library elsewhere (so the formats are tested natively too).
#include <memory>

#include "rtl/Classes.h"

// Creates or truncates a file for writing (exclusive); EFCreateError on failure.
std::unique_ptr<TStream> CreateToolFile(const String& fileName);
// Opens a file for reading (others may read, not write); EFOpenError on failure.
std::unique_ptr<TStream> OpenToolFile(const String& fileName);
bool DeleteToolFile(const String& fileName);
bool ToolFileExists(const String& fileName);
// Puts the file `from` in the place of `to`, replacing a file there;
// EFCreateError naming `to` on failure (both files then stay as they were).
void ReplaceToolFile(const String& from, const String& to);
// Last-modification time of an existing file, else the current time, in the
// short date and long time form of the user's locale.
String FileOrCurrentTimeText(const String& fileName);
