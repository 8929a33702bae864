#pragma once
// What all trees of the process share: the check and utility image lists,
// the split cursors in the screen's cursor table, the tree's clipboard
// format and a few platform flags. Set up once, by the first tree.
#include <windows.h>

#include "gui/Graphics.h"
#include "tree/LazyTrees.Classes.h"
#include "tree/LazyTreesTypes.h"

// Cursor indexes of the screen's cursor table.
constexpr int crHeaderSplit = 63;
constexpr int crVertSplit = 62;

extern TImageList* CheckImagesLight;
extern TImageList* CheckImagesDark;
extern TImageList* TickImagesLight;
extern TImageList* TickImagesDark;
extern TImageList* CheckImagesFlat;
extern TImageList* CheckImagesXP;
extern TImageList* SharedUtilityImages;
extern TImageList* CheckImagesSystem;
extern TImageList* CheckImagesSystemFlat;
extern UINT CF_VIRTUALTREEREFERENCE;
extern bool VistaOrLater;
extern bool OleInitializedHere;

// Runs its work on the first call only.
void InitializeTreeViewGlobals();
// The module that carries the tree's pictures and cursors.
HINSTANCE TreeResourceModule();
void FinalizeTreeViewGlobals();
// How many image strips have been loaded from resources (a second tree
// loads none).
int SharedImageStripLoads();

// Fills `images` from a bitmap resource of 16-high squares side by side;
// with `colorRemapping`, white, silver and grey become the window, button
// face and button shadow colours.
void LoadResourceImageStrip(TImageList* images, const wchar_t* bitmapName, bool colorRemapping);
// 25 check and radio images drawn by the system (image 0 empty).
void BuildSystemCheckImages(TImageList*& images, UINT flags, bool flat);
// Reloads the colour-remapped strips (a system colour change).
void ReloadSharedImageStrips();
