#pragma once
// How long a control's window lives, inside the class library (Controls.cpp,
// Forms.cpp) and for tests.
#include <windows.h>

#include <cstdint>

// ControlState bit beside the TControlStateFlag values: a form past its
// BeforeDestruction. From then on it and its controls make no windows: a part
// freed after the form's window went (a realign after its removal) would
// otherwise make the chain up to the form again out of half-freed objects.
constexpr uint32_t csFreeing = 1u << 31;

// A window names its control through a raw pointer the library keeps beside
// the window. The library never follows one that names a control freed
// since (TWinControl::FindControl gives none for it, and its messages go to
// the default procedure); such a window outliving its control is a fault all
// the same, and this counts the messages that came to one. Tests expect 0.
int MessagesToFreedControls();

// Whether `w` names a control of this library, alive or freed: the windows
// a test expects gone with their controls.
bool WindowNamesControl(HWND w);
