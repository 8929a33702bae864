/*
 * Turns a header's columns into menu items and carries out a click on one. BuildItems refills
 * Items, and MenuItemClicked looks the click up in that same list, so an index is good only until
 * the next build. Both reach the handlers through the virtual Do methods, which do nothing more
 * when no handler is set.
 */
#include "tree/LazyTreesHeaderPopup.h"

#include <cstdint>

#include "rtl/ResStr.h"
#include "tree/TreeStrings.h"

void TLTHeaderPopupContent::DoAddHeaderPopupItem(TObject* tree, TColumnIndex column, TAddPopupItemType& cmd) {
  cmd = apNormal;
  if (OnAddHeaderPopupItem) OnAddHeaderPopupItem(tree, column, cmd);
}

void TLTHeaderPopupContent::DoColumnChange(TObject* tree, TColumnIndex column, bool visible) {
  if (OnColumnChange) OnColumnChange(tree, column, visible);
}

void TLTHeaderPopupContent::BuildItems(TLTHeader& header, TObject* tree) {
  Items.clear();
  if (Options.Contains(poResizeToFitItem)) {
    TLTPopupItem fit;
    fit.Caption = LoadStr(SResizeToFit);
    fit.Name = ResizeToFitItemName;
    Items.push_back(fit);
    TLTPopupItem line;
    line.Separator = true;
    Items.push_back(line);
  }
  UseHeaderImages = header.Options().Contains(hoShowImages);
  TLazyTreeColumns& columns = header.Columns();
  int visibleCount = 0;
  size_t lastVisibleItem = SIZE_MAX;
  for (int i = 0; i < columns.Count(); ++i) {
    TColumnIndex index = Options.Contains(poOriginalOrder) ? i : columns.ColumnFromPosition(static_cast<TColumnPosition>(i));
    if (index < 0) continue;
    TLazyTreeColumn& c = columns[index];
    // Counted before the handler can hide or disable the item: with two visible columns, one of
    // them apHidden here, the count is 2 and the other item stays enabled.
    if (c.Visible()) ++visibleCount;
    TAddPopupItemType cmd = apNormal;
    DoAddHeaderPopupItem(tree, index, cmd);
    if (cmd == apHidden) continue;
    TLTPopupItem item;
    // The column's index, as places in Items differ: after the fit item and separator, the first
    // column item is Items[2].
    item.Tag = index;
    item.Caption = c.Text();
    item.Hint = c.Hint;
    item.ImageIndex = c.ImageIndex();
    item.Checked = c.Visible();
    if (cmd == apDisabled)
      item.Enabled = false;
    else if (c.Visible())
      lastVisibleItem = Items.size();
    Items.push_back(item);
  }
  // The last visible column cannot be hidden unless the menu allows it.
  if (visibleCount == 1 && lastVisibleItem != SIZE_MAX && !Options.Contains(poAllowHideAll))
    Items[lastVisibleItem].Enabled = false;
}

void TLTHeaderPopupContent::MenuItemClicked(TLTHeader& header, TObject* tree, size_t index) {
  if (index >= Items.size()) return;
  const TLTPopupItem& item = Items[index];
  if (item.Separator || !item.Enabled) return;
  // Must come before Tag is used: the fit item's Tag is 0, which would pass for column 0.
  if (item.Name == ResizeToFitItemName) {
    if (OnResizeToFit) OnResizeToFit();
    return;
  }
  TLazyTreeColumns& columns = header.Columns();
  const TColumnIndex column = static_cast<TColumnIndex>(item.Tag);
  if (!columns.IsValidColumn(column)) return;
  TLazyTreeColumn& c = columns[column];
  // Checked dates from BuildItems and isn't updated here, so a repeated click without a rebuild
  // asks for the same state again.
  c.SetOptions(item.Checked ? c.Options() - coVisible : c.Options() + coVisible);
  DoColumnChange(tree, column, !item.Checked);
}
