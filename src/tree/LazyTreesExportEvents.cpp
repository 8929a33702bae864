// The tree's export events around the exporters, and custom export.
#include "tree/LazyTreesWindow.h"

// Bridges the layout's export callbacks to the control's own events: the closures supply the tree
// as sender and turn a column index into a column pointer. A slot is filled just when its event
// has a handler, so an empty slot means that nobody listens. The closures hold the tree's pointer
// and must not outlive it. Custom export hands such a layout to the global exporter of the same
// name.
void TBaseLazyTree::ConnectExportEvents(TContentExportLayout& layout) {
  auto tree = [this](const auto& event, auto&&... args) {
    if (event) event(this, args...);
  };
  // An index that names no column reaches the handler as a null column, so handlers must allow for
  // null.
  auto column = [this](TColumnIndex c) { return Header().Columns().IsValidColumn(c) ? &Header().Columns()[c] : nullptr; };
  if (OnBeforeTreeExport) layout.OnBeforeTreeExport = [=, this](TLTExportType t) { tree(OnBeforeTreeExport, t); };
  if (OnAfterTreeExport) layout.OnAfterTreeExport = [=, this](TLTExportType t) { tree(OnAfterTreeExport, t); };
  if (OnBeforeHeaderExport) layout.OnBeforeHeaderExport = [=, this](TLTExportType t) { tree(OnBeforeHeaderExport, t); };
  if (OnAfterHeaderExport) layout.OnAfterHeaderExport = [=, this](TLTExportType t) { tree(OnAfterHeaderExport, t); };
  if (OnBeforeColumnExport)
    layout.OnBeforeColumnExport = [=, this](TLTExportType t, TColumnIndex c) { tree(OnBeforeColumnExport, t, column(c)); };
  if (OnColumnExport)
    layout.OnColumnExport = [=, this](TLTExportType t, TColumnIndex c) { tree(OnColumnExport, t, column(c)); };
  if (OnAfterColumnExport)
    layout.OnAfterColumnExport = [=, this](TLTExportType t, TColumnIndex c) { tree(OnAfterColumnExport, t, column(c)); };
  if (OnBeforeNodeExport)
    layout.OnBeforeNodeExport = [this](TLTExportType t, PLazyNode n) { return OnBeforeNodeExport(this, t, n); };
  if (OnNodeExport) layout.OnNodeExport = [this](TLTExportType t, PLazyNode n) { return OnNodeExport(this, t, n); };
  if (OnAfterNodeExport)
    layout.OnAfterNodeExport = [this](TLTExportType t, PLazyNode n) { OnAfterNodeExport(this, t, n); };
}

void TCustomLazyStringTree::ContentToCustom(TVSTTextSourceType source) {
  ::ContentToCustom(Tree(), ExportLayout(), source);
}
