// Node data of the clipboard and of drags: writing the chosen nodes,
// inserting what another tree (or another program) hands over, and the
// marks of a pending cut or copy.
#include "tree/LazyTrees.h"

void TLazyTreeCore::WriteNodesToStream(TStream* stream, const TNodeArray& nodes) {
  for (PLazyNode node : nodes) WriteNodeChunk(stream, node);
}

bool TLazyTreeCore::InsertNodesFromStream(TStream* stream, PLazyNode target, TLTNodeAttachMode mode,
                                          bool fromThisTree) {
  if (!target) target = root_;
  if (target == root_) {
    if (mode == amInsertBefore) mode = amAddChildFirst;
    if (mode == amInsertAfter) mode = amAddChildLast;
  }
  bool complete = true;
  BeginUpdate();
  try {
    const int64_t size = stream->GetSize();
    while (stream->GetPosition() < size) {
      PLazyNode node = LoadNodeFromStream(stream, 2, target, mode, size);
      if (!node) break;
      if (DoNodeCopying(node, target == root_ ? nullptr : target)) {
        DoNodeCopied(node);
        StructureChange(node, fromThisTree ? crNodeCopied : crNodeAdded);
        // The next node follows this one.
        if (mode == amInsertAfter) target = node;
      } else {
        DeleteNode(node);
      }
    }
  } catch (const std::exception&) {
    // Foreign data: what was complete stays, the rest is dropped.
    complete = false;
  }
  EndUpdate();
  return complete;
}

void TLazyTreeCore::MarkSelectionCutCopy() {
  if (SelectedCount() == 0) return;
  for (PLazyNode node : GetSortedSelection(true))
    if (!node->States.Contains(vsDisabled)) node->States.Include(vsCutOrCopy);
}

void TLazyTreeCore::ClearCutCopyMarks() {
  for (PLazyNode node = GetFirstNoInit(); node; node = GetNextNoInit(node)) node->States.Exclude(vsCutOrCopy);
}

void TLazyTreeCore::DeleteCutCopyNodes() {
  TNodeArray marked = GetSortedCutCopySet(true);
  if (marked.empty()) return;
  BeginUpdate();
  for (PLazyNode node : marked) DeleteNode(node);
  EndUpdate();
}

uint32_t TLazyTreeCore::CutCopyCount() {
  uint32_t count = 0;
  for (PLazyNode node = GetFirstNoInit(); node; node = GetNextNoInit(node)) count += node->States.Contains(vsCutOrCopy);
  return count;
}
