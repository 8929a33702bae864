#pragma once
// A file's bytes read or written whole, as they are on disk; a missing file
// reads as nothing. Portable; on Windows also by wide name.
#include <fstream>
#include <sstream>
#include <string>

namespace rtltest {

template <class TName>
std::string ReadAll(const TName& file) {
  std::ifstream f(file.c_str(), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

template <class TName>
void WriteAll(const TName& file, const std::string& bytes) {
  std::ofstream f(file.c_str(), std::ios::binary | std::ios::trunc);
  f << bytes;
}

}  // namespace rtltest
