#pragma once
// A toolbar's buttons as the user arranges them in "Customize...": commands of
// the command table and separators, in order. Kept in the settings as text
// of the commands' fixed ids, so a layout stored by one version reads in the
// next; an id no command has any more is skipped.
#include <string_view>
#include <vector>

#include "app/CommandTable.h"

// TCommand::None stands for a separator.
using TToolbarItems = std::vector<TCommand>;

// The Standard toolbar as the program ships it.
const TToolbarItems& DefaultStandardToolbarItems();

// "100,101,-,102": command ids, "-" for a separator.
String ToolbarItemsToText(const TToolbarItems& items);
// The items of such a text; an unknown id, a command that cannot be a button
// and a token that is no number are skipped. An empty text is an empty toolbar.
TToolbarItems ToolbarItemsFromText(std::wstring_view text);

// Commands that can be a toolbar button: those with a caption.
bool IsToolbarCommand(TCommand c);
// Every such command, in the command table's order (the dialog's list).
std::vector<TCommand> ToolbarCommands();

// The dialog's edits. Each returns the index the moved or added item has
// afterwards (-1 when nothing changed): the dialog selects it.
// Adds a command (None: a separator) before `index` (clamped to the end); a
// command already on the toolbar is not added twice.
int InsertToolbarItem(TToolbarItems& items, int index, TCommand c);
// Removes the item at `index`.
int RemoveToolbarItem(TToolbarItems& items, int index);
// Moves the item at `from` so that it lands at `to` (clamped).
int MoveToolbarItem(TToolbarItems& items, int from, int to);
