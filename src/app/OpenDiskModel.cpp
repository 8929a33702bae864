/*
 * Works out what the open-disk dialog shows, with no window involved; just the read-only coupling
 * keeps state between calls.
 */
#include "app/OpenDiskModel.h"

#include "foundation/XmFormatting.h"

String DiskCellText(const TDiskInfo& disk, int column) {
  String text;
  switch (column) {
    case dcName: text = disk.Caption; break;
    case dcType: text = DiskTypeToText(disk.DiskType); break;
    case dcSize: text = FormatByteSize(disk.Size, 2); break;
    case dcHardware: text = disk.GetVolumeNamesText(); break;
    default: break;
  }
  return text;
}

// From dcName, a click on dcSize gives descending, a second click ascending.
TDiskSort DiskSortAfterClick(int clickedColumn, TDiskSort current) {
  if (clickedColumn == current.Column) return {clickedColumn, !current.Descending};
  return {clickedColumn, clickedColumn == dcSize};
}

TReadOnlyCoupling::TState TReadOnlyCoupling::Start(bool checkedByDefault) {
  forced_ = false;
  choice_ = checkedByDefault;
  return {checkedByDefault, true};
}

TReadOnlyCoupling::TState TReadOnlyCoupling::FocusChanged(const TDiskInfo* disk, bool checked) {
  if (disk && !disk->Writable) {
    forced_ = true;
    return {true, false};
  }
  // `checked` is ignored here because it holds the forced value; choice_ still has what the box
  // showed before the first unwritable disk.
  if (forced_) {
    forced_ = false;
    return {choice_, true};
  }
  choice_ = checked;
  return {checked, true};
}
