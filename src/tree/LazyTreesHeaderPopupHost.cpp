// The tree's side of the header's column menu: what the menu asks of the
// tree it pops up for.
#include "tree/LazyTreesWindow.h"

TLTHeader& TBaseLazyTree::PopupHeader() { return Header(); }

HWND TBaseLazyTree::PopupOwnerWindow() { return Handle(); }

void TBaseLazyTree::PopupFitColumns() { AutoFitColumns(); }
