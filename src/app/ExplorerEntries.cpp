/*
 * Composes and reads command lines as text only, without touching the registry. Program path and
 * %1 are each quoted so that spaces do not split them.
 */
#include "app/ExplorerEntries.h"

String ExplorerOpenCommand(std::wstring_view programPath) {
  return L"\"" + String(programPath) + L"\" \"%1\"";
}

String ExplorerOpenReadOnlyCommand(std::wstring_view programPath) {
  return L"\"" + String(programPath) + L"\" /readonly \"%1\"";
}

String BuildExplorerContextMenuCommand(bool openEntry, bool readOnlyEntry) {
  auto flag = [](bool on) { return on ? String(L"True") : String(L"False"); };
  return L"/setexplorercontextmenu " + flag(openEntry) + L" " + flag(readOnlyEntry);
}

bool ParseExplorerContextMenuCommand(const std::vector<String>& params, bool& openEntry, bool& readOnlyEntry) {
  if (params.empty() || !SameText(Trim(params[0]), L"/setexplorercontextmenu")) return false;
  // A missing parameter counts as off, so the command word alone switches both entries off.
  auto flag = [&](size_t i) { return i < params.size() && SameText(Trim(params[i]), L"True"); };
  openEntry = flag(1);
  readOnlyEntry = flag(2);
  return true;
}
