#pragma once
// The settings files the options stores' tests read and write whole: bytes
// as they are on disk (a read-only file left by a test is made writable).
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/XmStartupTools.h"

inline std::string ReadAll(const String& file) {
  std::ifstream f(file.c_str(), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void WriteAll(const String& file, const std::string& bytes) {
  XmStartup::CreateFolderPath(XmStartup::ExtractFileFolder(file));
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream f(file.c_str(), std::ios::binary | std::ios::trunc);
  f << bytes;
}
