#pragma once
// The descriptions the structure view offers: every .ksy under a list of
// folders (the "Formats" folder beside the program, then the user's), each
// read once for its name, file extensions and leading magic, and the one
// that fits a document: its magic at the document's start first, then its
// extension.
#include <memory>
#include <string>
#include <vector>

#include "structure/KsyDescription.h"

struct TKsyCatalogEntry {
  String Root;              // the folder imports are found under
  std::string Path;         // "image/png": relative to Root, without ".ksy"
  std::string Id, Title;
  std::vector<std::string> Extensions;
  std::string Magic;        // the leading `contents`, or empty
  String Error;             // why the description was refused (it is still listed)
  String FileName() const;  // the .ksy file
};

class TKsyCatalog {
 public:
  // Adds the descriptions under a folder and its subfolders (a missing
  // folder adds none).
  void AddFolder(const String& folder);
  // One description file chosen by hand: its folder is its root.
  int AddFile(const String& fileName);
  const std::vector<TKsyCatalogEntry>& Entries() const { return entries_; }
  // The entry for a document, or -1: the longest magic its first bytes
  // begin with, else the first whose extension the name ends with.
  int Match(const String& documentName, const std::string& firstBytes) const;

 private:
  std::vector<TKsyCatalogEntry> entries_;
  void Describe(TKsyCatalogEntry& e);
};

// A loader that reads description files under `root` (imports "/a/b" and
// relative ones alike, as the loader resolves them).
std::unique_ptr<TKsyLoader> KsyFolderLoader(const String& root);
// Reads a whole file; raises EFOpenError-like Exception when it cannot.
std::string KsyReadFile(const String& fileName);
