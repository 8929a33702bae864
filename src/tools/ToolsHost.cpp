#include "tools/ToolsHost.h"

#include <algorithm>

#include "foundation/XmSystem.h"
#include "tools/WinXmToolFileSystem.h"

namespace {
TToolsHost* g_host = nullptr;

// A list item's object names its document: never used as an object, only
// compared, and found among the open documents before it is handed out.
TObject* ItemObject(TDocument* doc) { return reinterpret_cast<TObject*>(doc); }
TDocument* ItemDocument(TObject* object) { return reinterpret_cast<TDocument*>(object); }
}  // namespace

TToolsHost* ToolsHost() { return g_host; }
void SetToolsHost(TToolsHost* host) { g_host = host; }

String DocumentFileName(const TDocument* doc) { return doc->IsFileBacked() ? doc->FileName : String(); }

String DocumentName(TDocument* doc) {
  const String file = DocumentFileName(doc);
  return file.empty() ? g_host->DocumentCaption(doc) : file;
}

TDocument* FindDocumentByFileName(const String& fileName) {
  if (!g_host || fileName.empty()) return nullptr;
  for (TDocument* doc : g_host->Documents()) {
    const String file = DocumentFileName(doc);
    if (!file.empty() && IsSameToolFile(file, fileName)) return doc;
  }
  return nullptr;
}

TDocument* FindDocumentByCaption(const String& caption, TDocumentKindSet kinds) {
  if (!g_host) return nullptr;
  for (TDocument* doc : g_host->Documents())
    if ((KindBit(doc->Kind) & kinds) && SameText(g_host->DocumentCaption(doc), caption)) return doc;
  return nullptr;
}

bool IsFileOpen(const String& fileName) { return FindDocumentByFileName(fileName) != nullptr; }

bool HasDocumentsOfFiles(const std::vector<String>& files) {
  return std::any_of(files.begin(), files.end(), [](const String& f) { return IsFileOpen(f); });
}

std::vector<String> OpenDocumentFiles() {
  std::vector<String> files;
  if (!g_host) return files;
  for (TDocument* doc : g_host->Documents())
    if (String f = DocumentFileName(doc); !f.empty()) files.push_back(f);
  return files;
}

void FillDocumentList(TCustomComboBox* combo, bool includeUnnamed, bool useFileNames, TDocumentKindSet kinds) {
  TDocument* selected = SelectedDocument(combo);
  combo->Items().Clear();
  combo->SetItemIndex(-1);
  if (!g_host) return;
  for (TDocument* doc : g_host->Documents()) {
    if (!(KindBit(doc->Kind) & kinds)) continue;
    String text = g_host->DocumentCaption(doc);
    if (useFileNames) {
      const String file = DocumentFileName(doc);
      const bool named = !file.empty() && IsExistingFile(file);
      if (named) text = file;
      else if (!includeUnnamed) continue;
    }
    const int index = combo->Items().AddObject(text, ItemObject(doc));
    if (doc == selected) combo->SetItemIndex(index);
  }
}

bool SelectDocumentInList(TCustomComboBox* combo, TDocument* doc) {
  int index = -1;
  for (int i = 0; doc && i < combo->Items().Count(); ++i)
    if (combo->Items().Objects(i) == ItemObject(doc)) index = i;
  const bool changed = index >= 0 && combo->ItemIndex() != index;
  combo->SetItemIndex(index);
  return changed;
}

bool RemoveDocumentFromList(TCustomComboBox* combo, TDocument* doc) {
  const int i = combo->ItemIndex();
  const bool chosen = i >= 0 && combo->Items().Objects(i) == ItemObject(doc);
  for (int k = combo->Items().Count() - 1; k >= 0; --k)
    if (combo->Items().Objects(k) == ItemObject(doc)) combo->Items().Delete(k);
  return chosen;
}

TDocument* SelectedDocument(TCustomComboBox* combo) {
  const int i = combo->ItemIndex();
  if (i < 0 || i >= combo->Items().Count() || !g_host) return nullptr;
  TDocument* doc = ItemDocument(combo->Items().Objects(i));
  const std::vector<TDocument*> docs = g_host->Documents();
  return std::find(docs.begin(), docs.end(), doc) != docs.end() ? doc : nullptr;
}
