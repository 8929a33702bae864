#pragma once
// The kinds of document, named once: the enum and the number of kinds are
// both made from the one list, so whatever counts or collects every kind
// (the tools' set of all kinds) takes a new kind with it, and a kind put
// between two others moves no other kind's meaning in code that names them.
#include <cstdint>

#define KOV_DOCUMENT_KINDS(X) X(dkFile) X(dkProcessMemory) X(dkDisk) X(dkDiskImage)

#define KOV_DOCUMENT_KIND_ENUMERATOR(kind) kind,
enum TDocumentKind : uint8_t { KOV_DOCUMENT_KINDS(KOV_DOCUMENT_KIND_ENUMERATOR) };
#undef KOV_DOCUMENT_KIND_ENUMERATOR

#define KOV_DOCUMENT_KIND_ONE(kind) +1
constexpr int DocumentKindCount = 0 KOV_DOCUMENT_KINDS(KOV_DOCUMENT_KIND_ONE);
#undef KOV_DOCUMENT_KIND_ONE
