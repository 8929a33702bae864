#pragma once
// The descriptions the structure view offers: every .ksy under a list of
// folders (the "Formats" folder beside the program, then the user's), each
// read once for its name, file extensions, leading magic and imports, and
// the one that fits a document best.
#include <memory>
#include <string>
#include <vector>

#include "structure/KsyDescription.h"
#include "structure/KsyStream.h"

struct TKsyCatalogEntry {
  String Root;              // the folder imports are found under
  std::string Path;         // "image/png": relative to Root, without ".ksy"
  std::string Id, Title;
  std::vector<std::string> Extensions;
  std::string Magic;        // the leading `contents`, or empty
  std::vector<std::string> Imports;  // the paths of the descriptions it imports, at any depth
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
  // The entry for a document, or -1. Of the descriptions whose magic the
  // document begins with or whose extension its name ends with, the most
  // specific: one whose checks (`contents`, `valid`) all hold over one
  // whose checks fail; then the one whose checks read furthest into the
  // document (a PE's header after the DOS stub it shares with a DOS
  // program); then the one that imports the other; then the longest magic;
  // then the first listed.
  int Match(const String& documentName, const std::shared_ptr<TKsyByteSource>& document) const;
  int Match(const String& documentName, const std::string& bytes) const;

 private:
  std::vector<TKsyCatalogEntry> entries_;
  void Describe(TKsyCatalogEntry& e);
};

// A loader that reads description files under `root` (imports "/a/b" and
// relative ones alike, as the loader resolves them).
std::unique_ptr<TKsyLoader> KsyFolderLoader(const String& root);
// Reads a whole file; raises EFOpenError-like Exception when it cannot.
std::string KsyReadFile(const String& fileName);
