#pragma once
// The rules a tree's hint follows, apart from any window: when a cell's
// text counts as cut off, how a hint is kept on the desktop, which
// animation the system default means.
#include "tree/LazyTreesColumns.h"

enum class TLTHintMode : uint8_t { hmDefault, hmHint, hmHintAndDefault, hmTooltip };
using enum TLTHintMode;
enum class THintAnimationType : uint8_t { hatNone, hatFade, hatSlide, hatSystemDefault };
using enum THintAnimationType;
enum class TLTHintKind : uint8_t { vhkText, vhkOwnerDraw };
using enum TLTHintKind;

// Whether a cell's text is not fully visible: `text` is its unclipped text
// rectangle, `margin` the cell's bottom-right content margin, the column
// runs from `columnLeft` to `columnRight` (exclusive); client coordinates.
bool TooltipTextCutOff(const TTreeRect& text, TTreePoint margin, int64_t columnLeft, int64_t columnRight,
                       int clientWidth, int clientHeight);
// `r` moved inside `desktop`: up and left when it passes the bottom or right
// edge, then down and right when it starts above or left of it.
TTreeRect KeepHintInDesktop(TTreeRect r, const TTreeRect& desktop);
// The system default resolved: tooltip animation off gives none, on gives a
// fade when the system fades tooltips, else a slide; a fade without
// blending slides.
THintAnimationType ResolveHintAnimation(THintAnimationType wanted, bool animationOn, bool fadeOn, bool canBlend);
// The rectangle a multi-line tooltip needs, from the text measured in the
// cell's text rectangle (`measured`, DT_CALCRECT), or an
// empty rectangle when the text fits the cell: with columns it must fit
// the node height + 2 and the column width + 2 and lie inside the client
// area (3 pixels of slack right and below).
TTreeRect MultiLineTooltipRect(const TTreeRect& measured, int textMargin, bool rightToLeft,
                               bool useColumns, int nodeHeight, int columnWidth, int clientWidth, int clientHeight);
