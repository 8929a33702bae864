/*
 * Turns the host's open documents into names, files and combo box lists. List items carry a
 * document's address as a bare tag, so an item may outlive its document. SelectedDocument checks
 * the tag against the host's current documents before returning it, and FillDocumentList relies on
 * that to carry a selection across a refill.
 */
#include "tools/ToolsHost.h"

#include <algorithm>

#include "document/DocumentOpen.h"
#include "foundation/XmSystem.h"

namespace {
// A list item's object names its document: never used as an object, only
// compared, and found among the open documents before it is handed out.
TObject* ItemObject(TDocument* doc) { return reinterpret_cast<TObject*>(doc); }
TDocument* ItemDocument(TObject* object) { return reinterpret_cast<TDocument*>(object); }
}  // namespace

String DocumentFileName(const TDocument* doc) { return doc->IsFileBacked() ? doc->FileName : String(); }

String DocumentName(TToolsHost& host, TDocument* doc) {
  const String file = DocumentFileName(doc);
  return file.empty() ? host.DocumentCaption(doc) : file;
}

TDocument* FindDocumentByCaption(TToolsHost& host, const String& caption, TDocumentKindSet kinds) {
  for (TDocument* doc : host.Documents())
    if ((KindBit(doc->Kind) & kinds) && SameText(host.DocumentCaption(doc), caption)) return doc;
  return nullptr;
}

bool IsFileOpen(TToolsHost& host, const String& fileName) {
  return FindDocumentByFileName(host.Documents(), fileName) != nullptr;
}

// Stops at the first file that is open; an empty list gives false.
bool HasDocumentsOfFiles(TToolsHost& host, const std::vector<String>& files) {
  return std::any_of(files.begin(), files.end(), [&host](const String& f) { return IsFileOpen(host, f); });
}

std::vector<String> OpenDocumentFiles(TToolsHost& host) {
  std::vector<String> files;
  for (TDocument* doc : host.Documents())
    if (String f = DocumentFileName(doc); !f.empty()) files.push_back(f);
  return files;
}

void FillDocumentList(TToolsHost& host, TCustomComboBox* combo, bool includeUnnamed, bool useFileNames,
                      TDocumentKindSet kinds) {
  // Must be read before the clear, which loses the item. If the filters below leave this document
  // out, nothing is selected afterwards.
  TDocument* selected = SelectedDocument(host, combo);
  combo->Items().Clear();
  combo->SetItemIndex(-1);
  for (TDocument* doc : host.Documents()) {
    if (!(KindBit(doc->Kind) & kinds)) continue;
    String text = host.DocumentCaption(doc);
    if (useFileNames) {
      const String file = DocumentFileName(doc);
      // A document whose file is gone from disk counts as unnamed: it is listed by caption, or
      // skipped without includeUnnamed.
      const bool named = !file.empty() && IsExistingFile(file);
      if (named) text = file;
      else if (!includeUnnamed) continue;
    }
    const int index = combo->Items().AddObject(text, ItemObject(doc));
    if (doc == selected) combo->SetItemIndex(index);
  }
}

// A null or unlisted document clears the selection and returns false, even if another item was
// selected.
bool SelectDocumentInList(TCustomComboBox* combo, TDocument* doc) {
  int index = -1;
  for (int i = 0; doc && i < combo->Items().Count(); ++i)
    if (combo->Items().Objects(i) == ItemObject(doc)) index = i;
  const bool changed = index >= 0 && combo->ItemIndex() != index;
  combo->SetItemIndex(index);
  return changed;
}

bool RemoveDocumentFromList(TCustomComboBox* combo, TDocument* doc) {
  // Read before the deletions, which shift or clear the selection.
  const int i = combo->ItemIndex();
  const bool chosen = i >= 0 && combo->Items().Objects(i) == ItemObject(doc);
  // Backwards, so that a deletion does not move the items still to be checked.
  for (int k = combo->Items().Count() - 1; k >= 0; --k)
    if (combo->Items().Objects(k) == ItemObject(doc)) combo->Items().Delete(k);
  return chosen;
}

TDocument* SelectedDocument(TToolsHost& host, TCustomComboBox* combo) {
  const int i = combo->ItemIndex();
  if (i < 0 || i >= combo->Items().Count()) return nullptr;
  // Possibly a dangling pointer, so it is compared with the open documents and not dereferenced.
  TDocument* doc = ItemDocument(combo->Items().Objects(i));
  const std::vector<TDocument*> docs = host.Documents();
  return std::find(docs.begin(), docs.end(), doc) != docs.end() ? doc : nullptr;
}
