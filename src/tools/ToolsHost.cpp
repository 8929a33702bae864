#include "tools/ToolsHost.h"

#include <algorithm>

#include "foundation/XmSystem.h"
#include "tools/WinXmToolFileSystem.h"

namespace {
TToolsHost* g_host = nullptr;
}

TToolsHost* ToolsHost() { return g_host; }
void SetToolsHost(TToolsHost* host) { g_host = host; }

String DocumentName(TCustomForm* doc) {
  const String file = g_host->DocumentFileName(doc);
  return file.empty() ? doc->Caption() : file;
}

TCustomForm* FindDocumentByFileName(const String& fileName) {
  if (!g_host || fileName.empty()) return nullptr;
  for (TCustomForm* doc : g_host->Documents()) {
    const String file = g_host->DocumentFileName(doc);
    if (!file.empty() && IsSameToolFile(file, fileName)) return doc;
  }
  return nullptr;
}

TCustomForm* FindDocumentByCaption(const String& caption, TToolDocumentKinds kinds) {
  if (!g_host) return nullptr;
  for (TCustomForm* doc : g_host->Documents())
    if ((KindBit(g_host->DocumentKind(doc)) & kinds) && SameText(doc->Caption(), caption)) return doc;
  return nullptr;
}

bool IsFileOpen(const String& fileName) { return FindDocumentByFileName(fileName) != nullptr; }

bool HasDocumentsOfFiles(const std::vector<String>& files) {
  return std::any_of(files.begin(), files.end(), [](const String& f) { return IsFileOpen(f); });
}

std::vector<String> OpenDocumentFiles() {
  std::vector<String> files;
  if (!g_host) return files;
  for (TCustomForm* doc : g_host->Documents())
    if (String f = g_host->DocumentFileName(doc); !f.empty()) files.push_back(f);
  return files;
}

void FillDocumentList(TCustomComboBox* combo, bool includeUnnamed, bool useFileNames, TToolDocumentKinds kinds) {
  TCustomForm* selected = SelectedDocument(combo);
  combo->Items().Clear();
  combo->SetItemIndex(-1);
  if (!g_host) return;
  for (TCustomForm* doc : g_host->Documents()) {
    const TToolDocumentKind kind = g_host->DocumentKind(doc);
    if (!(KindBit(kind) & kinds)) continue;
    String text = doc->Caption();
    if (useFileNames) {
      const String file = g_host->DocumentFileName(doc);
      const bool named = (kind == TToolDocumentKind::File || kind == TToolDocumentKind::DiskImage) &&
                         !file.empty() && IsExistingFile(file);
      if (named) text = file;
      else if (!includeUnnamed) continue;
    }
    const int index = combo->Items().AddObject(text, doc);
    if (doc == selected) combo->SetItemIndex(index);
  }
}

bool SelectDocumentInList(TCustomComboBox* combo, TCustomForm* doc) {
  int index = -1;
  for (int i = 0; doc && i < combo->Items().Count(); ++i)
    if (combo->Items().Objects(i) == doc) index = i;
  const bool changed = index >= 0 && combo->ItemIndex() != index;
  combo->SetItemIndex(index);
  return changed;
}

TCustomForm* SelectedDocument(TCustomComboBox* combo) {
  const int i = combo->ItemIndex();
  if (i < 0 || i >= combo->Items().Count() || !g_host) return nullptr;
  auto* doc = static_cast<TCustomForm*>(combo->Items().Objects(i));
  const std::vector<TCustomForm*> docs = g_host->Documents();
  return std::find(docs.begin(), docs.end(), doc) != docs.end() ? doc : nullptr;
}
