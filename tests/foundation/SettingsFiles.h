#pragma once
// The settings files the options stores' tests read and write whole: bytes
// as they are on disk (a read-only file left by a test is made writable).
#include <windows.h>

#include <string>

#include "foundation/XmStartupTools.h"
#include "rtl/FileBytes.h"

using rtltest::ReadAll;

inline void WriteAll(const String& file, const std::string& bytes) {
  XmStartup::CreateFolderPath(XmStartup::ExtractFileFolder(file));
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  rtltest::WriteAll(file, bytes);
}
