/*
 * Accepts an address by its scheme, its characters and the first character of its host.
 */
#include "app/ShellOpen.h"

bool IsShellOpenableAddress(std::wstring_view address) {
  // Both size tests demand more than the scheme, so address[rest] exists.
  size_t rest = 0;
  if (address.size() > 7 && SameText(address.substr(0, 7), L"http://"))
    rest = 7;
  else if (address.size() > 8 && SameText(address.substr(0, 8), L"https://"))
    rest = 8;
  else
    return false;
  for (wchar_t c : address)
    if (c <= L' ' || c == 0x7F) return false;
  // A host must follow: "http:///x" or "http://\\server" names none.
  wchar_t first = address[rest];
  return first != L'/' && first != L'\\' && first != L'?' && first != L'#' && first != L'@';
}
