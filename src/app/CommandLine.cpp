#include "app/CommandLine.h"

#include "app/AppStrings.h"

std::vector<String> SplitCommandLine(std::wstring_view text) {
  std::vector<String> params;
  size_t pos = 0;
  const size_t n = text.size();
  for (;;) {
    while (pos < n) {
      if (text[pos] >= 1 && text[pos] <= L' ')
        ++pos;
      else if (text[pos] == L'"' && pos + 1 < n && text[pos + 1] == L'"')
        pos += 2;
      else
        break;
    }
    String param;
    while (pos < n && text[pos] > L' ') {
      if (text[pos] == L'"') {
        ++pos;
        while (pos < n && text[pos] != L'"') param += text[pos++];
        if (pos < n) ++pos;
      } else {
        param += text[pos++];
      }
    }
    if (param.empty()) break;
    params.push_back(std::move(param));
  }
  return params;
}

std::vector<String> CommandLineItems(const String& workingFolder, const String& programPath,
                                     std::wstring_view commandLine) {
  std::vector<String> items{workingFolder, programPath};
  const std::vector<String> params = SplitCommandLine(commandLine);
  if (params.size() > 1) items.insert(items.end(), params.begin() + 1, params.end());
  return items;
}

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool HasDrive(std::wstring_view p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == L':'; }

// "X:" or "\\server\share" of an absolute path; empty for another.
String PathRoot(std::wstring_view path) {
  if (HasDrive(path)) return String(path.substr(0, 2));
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // Server and share: the first two parts after the leading separators.
    size_t i = 2;
    for (int parts = 0; parts < 2; ++parts) {
      while (i < path.size() && !IsSeparator(path[i])) ++i;
      if (parts == 0 && i < path.size()) ++i;
    }
    String root(path.substr(0, i));
    for (wchar_t& c : root)
      if (c == L'/') c = L'\\';
    return root;
  }
  return {};
}

// Root plus the parts after it, with "." dropped and ".." taking back one part.
String Normalize(const String& root, std::wstring_view rest) {
  std::vector<std::wstring_view> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::wstring_view part = rest.substr(i, j - i);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  String out = root;
  for (std::wstring_view part : parts) {
    out += L'\\';
    out += part;
  }
  if (parts.empty()) out += L'\\';
  return out;
}

}  // namespace

bool IsAbsolutePath(std::wstring_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
  return path.size() >= 3 && HasDrive(path) && IsSeparator(path[2]);
}

String ResolvePath(std::wstring_view folder, std::wstring_view name) {
  // Device and verbatim names are taken as written.
  if (name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\")) return String(name);
  if (IsAbsolutePath(name)) {
    String root = PathRoot(name);
    return Normalize(root, name.substr(root.size()));
  }
  if (folder.empty() || !IsAbsolutePath(folder)) return String(name);
  String folderRoot = PathRoot(folder);
  String base(folder.substr(folderRoot.size()));
  if (HasDrive(name)) {
    // "X:name": relative to the folder when it is on that drive, else to the
    // drive's root (the sender's current folder there is unknown).
    if (!HasDrive(folderRoot) || !SameText(folderRoot, name.substr(0, 2)))
      return Normalize(UpperCase(name.substr(0, 2)), name.substr(2));
    return Normalize(folderRoot, base + L'\\' + String(name.substr(2)));
  }
  if (!name.empty() && IsSeparator(name[0])) return Normalize(folderRoot, name);
  return Normalize(folderRoot, base + L'\\' + String(name));
}

TCommandLineRequests ProcessCommandLine(const std::vector<String>& items) {
  TCommandLineRequests result;
  if (items.size() < 2) return result;
  const String& folder = items[0];
  // The parameters after the program path, without the read-only switch.
  std::vector<String> params;
  bool readOnly = false;
  for (size_t i = 2; i < items.size(); ++i) {
    if (SameText(Trim(items[i]), L"/readonly"))
      readOnly = true;
    else if (!items[i].empty())
      params.push_back(items[i]);
  }
  constexpr std::wstring_view offsetSwitch = L"/offset:";
  // An offset switch with no file before it is taken as a file name.
  for (size_t i = 0; i < params.size(); ++i) {
    TOpenRequest request{ResolvePath(folder, params[i]), readOnly, -1};
    if (i + 1 < params.size() && params[i + 1].starts_with(offsetSwitch)) {
      ++i;
      String text = Trim(std::wstring_view(params[i]).substr(params[i].find(L':') + 1));
      // 64-bit: a caret beyond 2 GiB is what large files and disks need.
      int64_t offset;
      if (TryStrToInt64(text, offset))
        request.Offset = offset;
      else
        result.Errors.push_back(Format(LoadStr(SInvalidOffsetSwitch), {params[i], request.FileName}));
    }
    result.Files.push_back(std::move(request));
  }
  return result;
}

namespace {

constexpr std::wstring_view kCreateConfig = L"/createconfig:";
constexpr std::wstring_view kCreateDefaultConfig = L"/createdefaultconfig:";

bool StartsWithText(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

}  // namespace

bool HasConfigCreationSwitch(const std::vector<String>& params) {
  for (const String& p : params) {
    String t = Trim(p);
    if (StartsWithText(t, kCreateDefaultConfig) || StartsWithText(t, kCreateConfig)) return true;
  }
  return false;
}

namespace {

// One parameter: not a switch (nullopt, ok), a switch, or a switch with an
// invalid value (nullopt, not ok).
std::optional<TConfigCreationSwitch> ParseConfigCreationSwitch(const String& param, bool& ok) {
  ok = true;
  String t = Trim(param);
  bool showOptions = StartsWithText(t, kCreateConfig);
  if (!showOptions && !StartsWithText(t, kCreateDefaultConfig)) return std::nullopt;
  String value = Trim(std::wstring_view(t).substr(t.find(L':') + 1));
  if (SameText(value, L"readonly")) return TConfigCreationSwitch{showOptions, ptPreserveThenReadOnly};
  if (SameText(value, L"normal")) return TConfigCreationSwitch{showOptions, ptPreserve};
  ok = false;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<TConfigCreationSwitch>> ParseConfigCreationSwitches(const std::vector<String>& params) {
  std::vector<TConfigCreationSwitch> switches;
  for (const String& p : params) {
    bool ok = true;
    std::optional<TConfigCreationSwitch> s = ParseConfigCreationSwitch(p, ok);
    if (!ok) return std::nullopt;
    if (s) switches.push_back(*s);
  }
  return switches;
}

bool ProcessConfigCreationSwitches(const std::vector<String>& params,
                                   const std::function<void(const TConfigCreationSwitch&)>& apply) {
  bool carriedOut = false;
  for (const String& p : params) {
    bool ok = true;
    std::optional<TConfigCreationSwitch> s = ParseConfigCreationSwitch(p, ok);
    // An invalid value makes the start a normal one; what came before it
    // has been carried out.
    if (!ok) return false;
    if (!s) continue;
    try {
      apply(*s);
    } catch (const Exception&) {
      // A location that cannot hold a read-only configuration and the like:
      // a configuration run reports nothing and goes on.
    }
    carriedOut = true;
  }
  return carriedOut;
}
