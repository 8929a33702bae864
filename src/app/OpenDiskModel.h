#pragma once
// The rules of the open-disk dialog that need no window: the cell texts of a
// disk row, the sort a header click leads to, and the read-only check box
// that a disk without write access forces on.
#include "data/XmDiskInfo.h"

// The columns of the disk list.
enum TDiskColumn : int { dcName = 0, dcType = 1, dcSize = 2, dcHardware = 3 };

// The text of a disk row's cell.
String DiskCellText(const TDiskInfo& disk, int column);

struct TDiskSort {
  int Column = dcName;
  bool Descending = false;
  bool operator==(const TDiskSort&) const = default;
};
// A click on the sort column reverses it; another column sorts ascending,
// the size the largest first.
TDiskSort DiskSortAfterClick(int clickedColumn, TDiskSort current);

// The read-only check box follows the focused disk: a disk without write
// access checks and disables it; the next writable disk gives the user's own
// choice back.
class TReadOnlyCoupling {
 public:
  struct TState {
    bool Checked = true;
    bool Enabled = true;
    bool operator==(const TState&) const = default;
  };
  // A new showing: the box starts at the default, enabled.
  TState Start(bool checkedByDefault);
  // The focus moved to `disk` (null: a root node); `checked` is the box now.
  TState FocusChanged(const TDiskInfo* disk, bool checked);
  bool Forced() const { return forced_; }

 private:
  bool forced_ = false;
  bool choice_ = true;
};
