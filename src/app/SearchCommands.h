#pragma once
// The main window's four search commands, for its actions to call.

// "&Find" (Ctrl+F): the find dialog, modally.
void ExecuteSearchFind();
// "Find &again" (F3) and "Find aga&in (reversed)" (Shift+F3): the find
// dialog's search controller runs with the dialog's settings, the dialog
// not shown, when its pattern box holds text (the reversed one flips the
// direction for this run only); otherwise "&Find".
void ExecuteSearchFindAgain(bool reversed);
// "&Replace..." (Ctrl+R): the replace dialog, modally.
void ExecuteSearchReplace();
