#pragma once
// Saving and loading where a form's dockable windows are: visible or not,
// docked where (or floating where), in which row and at which offset, and
// what each kind adds. The caller stores the values through callbacks; a
// value is addressed by the window's name and the value's name.
#include "toolbar/TBDock.h"

// Writes every named, docked or floating dockable window Form owns.
void SaveToolbarPositions(TComponent* Form, const TTBPositionWriteIntProc& WriteIntProc,
                          const TTBPositionWriteStringProc& WriteStringProc, void* ExtraData);
// Puts every named dockable window Form owns back where it was saved; each
// dock arranges once, at the end.
void LoadToolbarPositions(TComponent* Form, const TTBPositionReadIntProc& ReadIntProc,
                          const TTBPositionReadStringProc& ReadStringProc, void* ExtraData);
