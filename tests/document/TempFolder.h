/*
 * Gives a test a directory on disk for as long as one object lives: the constructor creates it,
 * the destructor deletes its files and then the directory. Files are written and read back whole,
 * and the handles are closed before each call returns. Handles a test opens itself should be
 * closed before the object goes, or the removal can fail.
 */
#pragma once
// Real files for tests of what opens documents: a fresh temporary folder and
// the bytes to put in its files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"

namespace doctest {

// A fresh folder under the temporary path, removed with what it holds.
class TTempFolder {
 public:
  TTempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // CreateDirectoryW fails on a name that exists, so the loop tries the next number: a tick
    // count of 1234567 gives kovdoc234567, then kovdoc234568.
    for (unsigned i = GetTickCount();; ++i) {
      Path = String(base) + L"kovdoc" + IntToStr(i % 1000000) + L"\\";
      if (CreateDirectoryW(Path.c_str(), nullptr)) break;
    }
  }
  ~TTempFolder() {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((Path + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        String name = fd.cFileName;
        // In a do-while, continue jumps to the condition, so the search still advances.
        if (name == L"." || name == L"..") continue;
        // DeleteFileW refuses a read-only file.
        SetFileAttributesW((Path + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((Path + name).c_str());
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(Path.c_str());
  }
  String File(const String& name) const { return Path + name; }
  String Write(const String& name, const std::vector<uint8_t>& bytes) const {
    String f = File(name);
    HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << f;
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return f;
  }
  static std::vector<uint8_t> Read(const String& f) {
    std::vector<uint8_t> bytes;
    // Sharing write access lets this open a file that another handle still has open for writing.
    HANDLE h = CreateFileW(f.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    // A file that cannot be opened gives the same empty result as an empty one.
    if (h == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    return bytes;
  }
  // Names in the folder.
  std::vector<String> Names() const {
    std::vector<String> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((Path + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      String name = fd.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    // The search order depends on the file system; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  String Path;
};

// Values count up from first and wrap after 255: Bytes(4, 254) gives 254, 255, 0, 1.
inline std::vector<uint8_t> Bytes(size_t n, uint8_t first = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

}  // namespace doctest
