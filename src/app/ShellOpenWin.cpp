/*
 * Hands an address that passes IsShellOpenableAddress to the handler, if one is set, or else to
 * ShellExecuteW.
 */
#include <windows.h>

#include <shellapi.h>

#include "app/ShellOpen.h"

namespace {
std::function<void(const String&)> g_handler;
}

bool ShellOpenAddress(const String& address) {
  if (!IsShellOpenableAddress(address)) return false;
  if (g_handler)
    g_handler(address);
  else
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // True means handed on, not opened.
  return true;
}

void SetShellOpenHandler(std::function<void(const String&)> handler) { g_handler = std::move(handler); }
