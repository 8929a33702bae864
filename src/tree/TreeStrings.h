#pragma once
// Ids of the tree view's texts.
enum TreeStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "tree/TreeStrings.def"
#undef KOV_STR
};
// Error codes of ELazyTreeError (its help context).
constexpr int hcWrongMoveError = 2001, hcWrongStreamFormat = 2002, hcWrongStreamVersion = 2003,
              hcStreamTooSmall = 2004, hcCorruptStream1 = 2005, hcCorruptStream2 = 2006, hcClipboardFailed = 2007;
