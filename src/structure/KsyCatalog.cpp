#include "structure/KsyCatalog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// String holds UTF-16 units on every build; a path is made from them as the
// platform's file names are.
fs::path PathOf(const String& s) {
#ifdef _WIN32
  return fs::path(s);
#else
  return fs::path(StringToUtf8(s));
#endif
}

String StringOf(const fs::path& p) {
#ifdef _WIN32
  return p.wstring();
#else
  return Utf8ToString(p.string());
#endif
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string KsyReadFile(const String& fileName) {
  std::ifstream in(PathOf(fileName), std::ios::binary);
  if (!in) throw Exception(L"Cannot open file \"" + fileName + L"\".");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::unique_ptr<TKsyLoader> KsyFolderLoader(const String& root) {
  return std::make_unique<TKsyLoader>([root](const std::string& path) {
    return KsyReadFile(StringOf(PathOf(root) / PathOf(Utf8ToString(path + ".ksy"))));
  });
}

String TKsyCatalogEntry::FileName() const { return StringOf(PathOf(Root) / PathOf(Utf8ToString(Path + ".ksy"))); }

void TKsyCatalog::Describe(TKsyCatalogEntry& e) {
  try {
    auto loader = KsyFolderLoader(e.Root);
    const TKsyDescription* d = loader->Load(e.Path);
    e.Id = d->Id;
    e.Title = d->Title;
    e.Extensions = d->FileExtensions;
    e.Magic = KsyLeadingContents(*d);
  } catch (const Exception& x) {
    e.Error = x.Message;
  }
  if (e.Id.empty()) e.Id = fs::path(e.Path).filename().string();
}

void TKsyCatalog::AddFolder(const String& folder) {
  std::error_code ec;
  const fs::path root = PathOf(folder);
  if (!fs::is_directory(root, ec)) return;
  std::vector<TKsyCatalogEntry> found;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || Lower(it->path().extension().string()) != ".ksy") continue;
    TKsyCatalogEntry e;
    e.Root = folder;
    fs::path rel = it->path().lexically_relative(root);
    rel.replace_extension();
    e.Path = StringToUtf8(StringOf(rel));
    std::replace(e.Path.begin(), e.Path.end(), '\\', '/');
    found.push_back(std::move(e));
  }
  // The same order on every system: by path.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
  for (auto& e : found) {
    Describe(e);
    entries_.push_back(std::move(e));
  }
}

int TKsyCatalog::AddFile(const String& fileName) {
  const fs::path p = PathOf(fileName);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (PathOf(entries_[i].FileName()) == p) return static_cast<int>(i);
  TKsyCatalogEntry e;
  e.Root = StringOf(p.parent_path());
  e.Path = StringToUtf8(StringOf(p.stem()));
  Describe(e);
  entries_.push_back(std::move(e));
  return static_cast<int>(entries_.size() - 1);
}

int TKsyCatalog::Match(const String& documentName, const std::string& firstBytes) const {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& m = entries_[i].Magic;
    if (!m.empty() && entries_[i].Error.empty() && m.size() > bestLength && firstBytes.compare(0, m.size(), m) == 0) {
      best = static_cast<int>(i);
      bestLength = m.size();
    }
  }
  if (best >= 0) return best;
  const std::string name = Lower(StringToUtf8(documentName));
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].Error.empty()) continue;
    for (const std::string& ext : entries_[i].Extensions) {
      // Appended: GCC 12 at -O3 takes "." + a string for an overlapping copy.
      std::string dotted = ".";
      dotted += Lower(ext);
      if (name.size() > dotted.size() && name.compare(name.size() - dotted.size(), dotted.size(), dotted) == 0)
        return static_cast<int>(i);
    }
  }
  return -1;
}
