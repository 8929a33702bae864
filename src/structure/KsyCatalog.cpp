#include "structure/KsyCatalog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "structure/KsyInterpreter.h"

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
    std::set<const TKsyDescription*> seen;
    std::vector<const TKsyDescription*> todo(d->Imports.begin(), d->Imports.end());
    while (!todo.empty()) {
      const TKsyDescription* i = todo.back();
      todo.pop_back();
      if (!seen.insert(i).second) continue;
      // Its file name is the loader's path with ".ksy".
      const std::string file = StringToUtf8(i->FileName);
      e.Imports.push_back(file.substr(0, file.size() - 4));
      todo.insert(todo.end(), i->Imports.begin(), i->Imports.end());
    }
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

namespace {

// How a description's checks (`contents`, `valid`) fare on a document:
// those of the root's fields and of the structs its fields and positioned
// instances hold, a few levels down, which is where a description says
// what it reads. Arrays' elements are not read, nor an array at a struct's
// end: a document of any size is probed in a moment.
struct TCheckResult {
  bool Failed = false;  // a check did not hold, or its bytes are not there
  int64_t Reach = 0;    // the end of the furthest check that held, in the document
};

class TCheckProbe {
 public:
  TCheckResult Run(TKsyInterpreter& interp) {
    Struct(*interp.Root(), 0);
    return result_;
  }

 private:
  static constexpr int kDepth = 4;
  TCheckResult result_;

  void Struct(TKsyStruct& s, int depth) {
    try {
      s.ParseSeq(false);
    } catch (const EKsyParseError&) {
      // The fields read before the error are probed.
    }
    for (const auto& f : s.SeqFields()) Field(*f, depth);
    for (size_t i = 0; i < s.Type->Instances.size(); ++i) {
      const TKsyAttr& a = s.Type->Instances[i];
      const bool holdsStruct = a.HasType && (a.Type.Kind == TKsyTypeSpec::User || a.Type.Kind == TKsyTypeSpec::Switch);
      if (a.Value || a.Repeat != TKsyAttr::NoRepeat || !(holdsStruct || IsCheck(a))) continue;
      TKsyField* f = nullptr;
      try {
        f = s.Instance(i);
      } catch (const EKsyParseError&) {
        f = s.InstanceIfEvaluated(i);
      }
      if (f) Field(*f, depth);
    }
  }

  static bool IsCheck(const TKsyAttr& a) { return a.Contents || a.Valid.Kind != TKsyValid::None; }

  void Field(TKsyField& f, int depth) {
    if (!f.Present || !f.Attr) return;
    if (IsCheck(*f.Attr)) {
      if (f.Failed) result_.Failed = true;
      else if (f.Io && f.End >= 0 && f.Io->Absolute(f.End) >= 0)
        result_.Reach = std::max(result_.Reach, f.Io->Absolute(f.End));
    }
    // A struct that failed is looked into: the check that failed is there.
    if (f.IsStruct() && f.Value.StructRef && depth < kDepth) Struct(*f.Value.StructRef, depth + 1);
  }
};

bool ExtensionFits(const TKsyCatalogEntry& e, const std::string& lowerName) {
  for (const std::string& ext : e.Extensions) {
    // Appended: GCC 12 at -O3 takes "." + a string for an overlapping copy.
    std::string dotted = ".";
    dotted += Lower(ext);
    if (lowerName.size() > dotted.size() &&
        lowerName.compare(lowerName.size() - dotted.size(), dotted.size(), dotted) == 0)
      return true;
  }
  return false;
}

TCheckResult ProbeChecks(const TKsyCatalogEntry& e, const std::shared_ptr<TKsyByteSource>& document) {
  try {
    auto loader = KsyFolderLoader(e.Root);
    const TKsyDescription* d = loader->Load(e.Path);
    // Small limits: the probe only reads the heads of structs.
    TKsyInterpreter interp(*d, document, TKsyLimits{4096, 1 << 20, 64});
    return TCheckProbe().Run(interp);
  } catch (const Exception&) {
    // The description went away, or the document cannot be read.
    return TCheckResult{true, 0};
  }
}

}  // namespace

int TKsyCatalog::Match(const String& documentName, const std::shared_ptr<TKsyByteSource>& document) const {
  size_t longestMagic = 0;
  for (const auto& e : entries_) longestMagic = std::max(longestMagic, e.Magic.size());
  std::string head;
  try {
    head.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(longestMagic), document->Size())));
    if (!head.empty()) document->Read(0, reinterpret_cast<uint8_t*>(head.data()), head.size());
  } catch (const Exception&) {
    head.clear();
  }
  const std::string name = Lower(StringToUtf8(documentName));
  struct TCandidate {
    int Index = -1;
    size_t Magic = 0;
    TCheckResult Checks;
  };
  auto imports = [&](const TCandidate& a, const TCandidate& b) {
    const TKsyCatalogEntry &x = entries_[static_cast<size_t>(a.Index)], &y = entries_[static_cast<size_t>(b.Index)];
    return x.Root == y.Root && std::find(x.Imports.begin(), x.Imports.end(), y.Path) != x.Imports.end();
  };
  auto better = [&](const TCandidate& a, const TCandidate& b) {
    if (a.Checks.Failed != b.Checks.Failed) return !a.Checks.Failed;
    if (a.Checks.Reach != b.Checks.Reach) return a.Checks.Reach > b.Checks.Reach;
    if (imports(a, b) != imports(b, a)) return imports(a, b);
    return a.Magic > b.Magic;
  };
  TCandidate best;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TKsyCatalogEntry& e = entries_[i];
    if (!e.Error.empty()) continue;
    const bool magic = !e.Magic.empty() && head.compare(0, e.Magic.size(), e.Magic) == 0;
    if (!magic && !ExtensionFits(e, name)) continue;
    TCandidate c{static_cast<int>(i), magic ? e.Magic.size() : 0, ProbeChecks(e, document)};
    if (best.Index < 0 || better(c, best)) best = c;
  }
  return best.Index;
}

int TKsyCatalog::Match(const String& documentName, const std::string& bytes) const {
  return Match(documentName, std::make_shared<TKsyMemorySource>(bytes));
}
