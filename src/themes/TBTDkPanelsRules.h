#pragma once
// The arithmetic of dockable panels and of the multi-dock that stacks them:
// size limits, docked borders, hit codes of the docked frame, the limits of
// an edge drag, how a row of panels shares the dock's length and how a split
// line moves space between neighbours. Portable, so it is tested natively.
#include <vector>

enum TDPCaptionRotation { dpcrAuto, dpcrAlwaysHorz, dpcrAlwaysVert };

// The smallest client size a panel accepts.
constexpr int kDPMinClientSize = 8;
// Hit codes of the docked frame: drag area and close button, and the split
// lines of a multi-dock.
constexpr int kDPHitCaption = 2000, kDPHitClose = 2001;
constexpr int kDPHitSplitLeft = 86, kDPHitSplitRight = 87, kDPHitSplitTop = 88, kDPHitSplitBottom = 89;
// Edges as IsSplitEdge counts them.
enum TDPEdge { dpeTop = 0, dpeBottom = 1, dpeLeft = 2, dpeRight = 3 };
// Where a panel is docked (dpNone: floating or on a form).
enum TDPDockSide { dpsNone, dpsTop, dpsBottom, dpsLeft, dpsRight };

inline bool DPHorizontalSide(TDPDockSide s) { return s == dpsTop || s == dpsBottom; }
inline bool DPVerticalSide(TDPDockSide s) { return s == dpsLeft || s == dpsRight; }

struct TDPSize {
  int X = 0, Y = 0;
  bool operator==(const TDPSize&) const = default;
};

// MinClientWidth/Height: never below 8.
int DPMinClientSize(int Value);
// DockedWidth/Height: raised to the minimum client size.
int DPDockedSize(int Value, int MinClient);
// FloatingWidth/Height: never negative; while not docked also raised to the
// minimum client size.
int DPFloatingSize(int Value, bool Docked, int MinClient);
// A size read from the settings store is taken only inside 0 ... 32767: a
// damaged store must not make negative or huge panels.
bool DPStoredSizeUsable(int Value);

// The caption runs along the left edge (vertical) or the top.
bool DPVertCaption(TDPCaptionRotation Rotation, TDPDockSide Side);
// The docked frame across both edges (X) and both ends (Y); C is the small
// caption height.
TDPSize DPDockedBorder(TDPDockSide Side, bool ShowCaption, bool VertCaption, int C);

// What ConstrainedResize gives: each positive client limit plus the border;
// the others keep the caller's values.
struct TDPLimits {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};
void DPConstrain(int MinClientWidth, int MinClientHeight, int MaxClientWidth, int MaxClientHeight,
                 TDPSize Border, TDPLimits& Limits);

// The docked frame's hit code at P (window rectangle R, screen coordinates).
// SplitEdges: which edges (TDPEdge) are split lines. 0 is "the client".
struct TDPHitInput {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // R
  TDPDockSide Side = dpsNone;
  bool Resizable = true;
  bool SplitEdges[4] = {false, false, false, false};
  bool ShowCaption = true;
  bool CloseButton = true;
  bool VertCaption = false;
  int C = 0;
};
int DPDockedHitTest(const TDPHitInput& In, int X, int Y);

// The docked close button's rectangle (client width and height of the
// window, as the framework asks it).
struct TDPRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TDPRect&) const = default;
};
TDPRect DPCloseButtonRect(bool VertCaption, bool LeftRight, int ClientWidth, int ClientHeight, int C);

// The new size of an edge drag: at most what leaves 32 pixels of the form's
// client area (ParentClient, in the drag's direction, plus the panel's
// current size), then the client part within the panel's limits (a maximum
// counts only above the minimum).
int DPDockedSizingLimit(int NewSize, int ParentClient, int CurrentSize, int Border, int MinClient, int MaxClient);

// ---------------------------------------------------------------------------
// The multi-dock's row: one item per visible panel along the stacking axis.
struct TDPSplitItem {
  int Min = 0, Max = 0, Size = 0, Pos = 0;
  bool Flexible = false;
};

// Makes a maximum below the minimum Total (or the minimum when Total is
// smaller still) and puts the size into the range.
void DPClampSplitItem(TDPSplitItem& Item, int Total);
// Shares Total among the items in proportion (every item already clamped):
// all minima when they do not fit, all maxima when they do not fill it,
// otherwise the difference spread in passes, rounded so the shares add up.
// The positions are running sums.
void DPSpreadSplitItems(std::vector<TDPSplitItem>& Items, int Total);
// Running sums of the sizes into the positions.
void DPSplitPositions(std::vector<TDPSplitItem>& Items);
// A split line after item K moved by D from the start sizes: K and those
// before it grow by D, those after it shrink by D, each within its limits,
// the excess passing on; D is cut to what the neighbours can give. Returns
// the movement applied.
int DPDragSplit(std::vector<TDPSplitItem>& Items, const std::vector<int>& StartSizes, int K, int D);
