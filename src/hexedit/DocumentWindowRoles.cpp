/*
 * Keeps one program-wide registry pointer, never freed here and null until set.
 */
#include "hexedit/DocumentWindowRoles.h"

namespace {
TDocumentRegistry* g_searchRegistry = nullptr;
}

TDocumentRegistry* SearchDocumentRegistry() { return g_searchRegistry; }
void SetSearchDocumentRegistry(TDocumentRegistry* registry) { g_searchRegistry = registry; }
