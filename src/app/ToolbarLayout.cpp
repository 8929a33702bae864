/*
 * Turns a toolbar's item list into settings text and back, and makes the edits of the customizing
 * dialog on such a list. Reading and inserting apply the same two rules: a command must pass
 * IsToolbarCommand and may stand on the toolbar once, while separators may repeat. The edits
 * change the caller's vector in place and keep no state between calls.
 */
#include "app/ToolbarLayout.h"

#include <algorithm>

const TToolbarItems& DefaultStandardToolbarItems() {
  static const TToolbarItems items = {
      TCommand::FileNew1,   TCommand::FileOpen1, TCommand::FileSave1,        TCommand::FileSaveAll1,
      TCommand::None,       TCommand::FilePrint1, TCommand::None,            TCommand::EditUndo1,
      TCommand::EditRedo1,  TCommand::None,      TCommand::EditCut1,         TCommand::EditCopy1,
      TCommand::EditPasteInsert1, TCommand::None, TCommand::SearchFind1,     TCommand::SearchReplace1};
  return items;
}

String ToolbarItemsToText(const TToolbarItems& items) {
  String text;
  for (TCommand c : items) {
    if (!text.empty()) text += L',';
    text += c == TCommand::None ? String(L"-") : std::to_wstring(CommandId(c));
  }
  return text;
}

TToolbarItems ToolbarItemsFromText(std::wstring_view text) {
  TToolbarItems items;
  size_t at = 0;
  // "<=" lets an empty text make one pass with an empty token, which adds nothing; `at` then
  // becomes 1 and the loop ends.
  while (at <= text.size()) {
    size_t end = text.find(L',', at);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view token = text.substr(at, end - at);
    while (!token.empty() && token.front() == L' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == L' ') token.remove_suffix(1);
    if (token == L"-") {
      items.push_back(TCommand::None);
    } else if (!token.empty() && token.size() <= 5 &&
               std::all_of(token.begin(), token.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; })) {
      // The check for at most five digits keeps the value at 99999 or less, so the sum can't
      // overflow.
      unsigned id = 0;
      for (wchar_t ch : token) id = id * 10 + static_cast<unsigned>(ch - L'0');
      const TCommand c = CommandOfId(id);
      if (c != TCommand::None && IsToolbarCommand(c) && std::find(items.begin(), items.end(), c) == items.end())
        items.push_back(c);
    }
    at = end + 1;
  }
  return items;
}

bool IsToolbarCommand(TCommand c) { return c != TCommand::None && CommandInfo(c).Caption != 0; }

std::vector<TCommand> ToolbarCommands() {
  std::vector<TCommand> commands;
  for (size_t i = 0; i < CommandCount; ++i)
    if (IsToolbarCommand(static_cast<TCommand>(i))) commands.push_back(static_cast<TCommand>(i));
  return commands;
}

int InsertToolbarItem(TToolbarItems& items, int index, TCommand c) {
  if (c != TCommand::None && (!IsToolbarCommand(c) || std::find(items.begin(), items.end(), c) != items.end()))
    return -1;
  index = std::clamp(index, 0, static_cast<int>(items.size()));
  items.insert(items.begin() + index, c);
  return index;
}

int RemoveToolbarItem(TToolbarItems& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return -1;
  items.erase(items.begin() + index);
  // Selects the item that moved up, or the new last one: removing index 2 of three gives 1.
  // Removing the only item gives -1.
  return std::min(index, static_cast<int>(items.size()) - 1);
}

int MoveToolbarItem(TToolbarItems& items, int from, int to) {
  const int count = static_cast<int>(items.size());
  if (from < 0 || from >= count) return -1;
  to = std::clamp(to, 0, count - 1);
  if (to == from) return -1;
  const TCommand c = items[static_cast<size_t>(from)];
  items.erase(items.begin() + from);
  // `to` counts in the list after the erase: moving A in A,B,C,D from 0 to 2 gives B,C,A,D.
  items.insert(items.begin() + to, c);
  return to;
}
