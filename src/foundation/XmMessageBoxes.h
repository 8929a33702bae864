#pragma once
// Message boxes on the monitor of the active window, questions with a
// remembered answer, and the owner window of popups.
#include <windows.h>

#include "gui/Dialogs.h"

// MessageBoxW owned by the active form (or the application window), shown on
// the active form's monitor with the rest of the program disabled. An empty
// caption is chosen from the icon bits. Returns the button id, or 0 when a
// quit message arrived while the box was shown.
int ShowMessageBox(const String& text, const String& caption, UINT flags);
// The hooks this thread's open boxes hold (one per box, nested ones too).
int OpenMessageBoxHooks();

// The remembered answer when `autoAnswer` is not 0; otherwise asks with a
// "do not ask again" check box and remembers an offered answer when it is
// ticked (never Cancel, Abort, Close or Help).
int AutoAnswerMessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                         int& autoAnswer);
int AutoAnswerMessageDlgPosHelp(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x,
                                int y, const String& helpFileName, int& autoAnswer);

// The window that should own a popup (progress window, dialogs made on the fly).
HWND GetPopupOwnerWindow();
