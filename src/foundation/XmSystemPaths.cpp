/*
 * Splits and completes path strings by text alone, without touching the file system. The name part
 * is what remains after the folder part.
 */
#include "foundation/XmFormatting.h"
#include "foundation/XmSystem.h"

String AddTrailingBackslash(std::wstring_view path) {
  String s(path);
  if (!s.empty() && s.back() != L'\\' && s.back() != L':') s += L'\\';
  return s;
}

String ExtractFolderPart(std::wstring_view path) {
  size_t p = path.rfind(L'\\');
  if (p != std::wstring_view::npos) return String(path.substr(0, p + 1));
  // "C:file" gives "C:" here, which leaves "file" as its name part.
  if (path.size() >= 2 && path[1] == L':') return String(path.substr(0, 2));
  return String();
}

String ExtractNamePart(std::wstring_view path, bool cutAtColon) {
  String name(path.substr(ExtractFolderPart(path).size()));
  if (cutAtColon) name = name.substr(0, name.find(L':'));
  return name;
}

String GetFilterExtension(std::wstring_view filterItem) {
  String pattern = GetDelimitedField(filterItem, 2, {L"|"}, false);
  // The last dot counts, so "*.jpg;*.png" gives ".png".
  size_t dot = pattern.rfind(L'.');
  return dot == String::npos ? String() : pattern.substr(dot);
}
