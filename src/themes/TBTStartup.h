#pragma once
// Counted start-up and shut-down of the themed layer, run by the program's
// entry around all forms (a second start only counts): the theme units below
// it, a one-off low-priority thread that wakes the sound system with a silent
// PlaySound, the "Default" theme registered and made active by the nexus, and
// the menu animation setting, then the "Zudadez2" theme registered and the
// default colour set created. The last stop undoes it in reverse.
void TBTStartup();
void TBTShutdown();
