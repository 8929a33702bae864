#pragma once
// Every address the program hands to the shell (update download, links in
// the change list and the about window, donations) goes through here. An
// address from outside (a web server's answer) must not start a local
// program, so only absolute http and https addresses are opened.
#include <functional>

#include "rtl/SysUtils.h"

// "http://host..." or "https://host..." (scheme in any letter case, a host
// after the slashes, no blanks or control characters).
bool IsShellOpenableAddress(std::wstring_view address);

#ifdef _WIN32
// Opens the address with the shell's "open" verb; false (nothing opened)
// for an address that is not openable.
bool ShellOpenAddress(const String& address);
// Tests record instead of opening (nullptr: the shell again).
void SetShellOpenHandler(std::function<void(const String& address)> handler);
#endif
