/*
 * Reads version files and decides which one, if any, is an update. EvaluateUpdate drives the rest:
 * ParseVersionInfo splits a file into lines, and CompareVersions checks and orders the version
 * numbers. ParseChangeLine and UpdateLanguageSuffix are separate helpers for showing the changes
 * and for naming the files. Nothing here keeps state or touches the network.
 */
#include "app/UpdateCheck.h"

#include <array>

#include "app/ExplorerAboutStrings.h"
#include "rtl/ResStr.h"

namespace {

std::array<int64_t, 4> VersionFields(std::wstring_view text) {
  std::array<int64_t, 4> fields{};
  size_t field = 0, digits = 0;
  bool ok = true;
  for (wchar_t c : text) {
    if (c == L'.') {
      // A dot needs a digit before it, and a fourth dot fails, so "1..2.3" and "1.2.3.4.5" are
      // both refused.
      ok = ok && digits > 0 && ++field < 4;
      digits = 0;
    } else if (c >= L'0' && c <= L'9' && digits < 9 && field < 4) {
      fields[field] = fields[field] * 10 + (c - L'0');
      ++digits;
    } else {
      ok = false;
    }
    if (!ok) break;
  }
  // The loop can't see a text that stops early: "1.2.3" ends in field 2, and "1.2.3." ends with no
  // digits.
  if (!ok || field != 3 || digits == 0) throw EConvertError(Format(LoadStr(SUpdateVersionFormat), {String(text)}));
  return fields;
}

}  // namespace

int64_t CompareVersions(std::wstring_view a, std::wstring_view b) {
  auto fa = VersionFields(a), fb = VersionFields(b);
  for (size_t i = 0; i < 4; ++i)
    if (fa[i] != fb[i]) return fa[i] - fb[i];
  return 0;
}

TVersionInfo ParseVersionInfo(std::wstring_view text) {
  TVersionInfo info;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = text.size();
    info.Lines.emplace_back(text.substr(start, end - start));
    start = end;
    // CR and LF are skipped as a pair, so CR LF makes no extra empty line.
    if (start < text.size() && text[start] == L'\r') ++start;
    if (start < text.size() && text[start] == L'\n') ++start;
  }
  if (!info.Lines.empty()) info.Version = Trim(info.Lines[0]);
  if (info.Lines.size() > 3) info.DownloadAddress = Trim(info.Lines[3]);
  info.FirstChangeLine = info.Lines.size();
  for (size_t i = 0; i < info.Lines.size(); ++i)
    if (info.Lines[i].empty()) {
      info.FirstChangeLine = i + 1;
      break;
    }
  return info;
}

TChangeLine ParseChangeLine(std::wstring_view line) {
  String text = Trim(line);
  // The blank after the marker is required, so a line starting with "option" stays a plain
  // paragraph.
  if (text.size() >= 2 && text[1] == L' ') {
    static constexpr struct {
      wchar_t Marker;
      int Indent;
    } kBullets[] = {{L'*', 3}, {L'o', 12}, {L'-', 21}};
    for (const auto& b : kBullets)
      if (text[0] == b.Marker) return {Trim(std::wstring_view(text).substr(2)), b.Indent};
  }
  return {text, 0};
}

String UpdateLanguageSuffix(uint16_t langId, std::wstring_view abbreviatedName) {
  String name = LowerCase(abbreviatedName);
  // Id 0x0409 with "ENU" gives ".enu", id 0x0009 gives ".en".
  if ((langId >> 10) == 0 && name.size() > 2) name.resize(2);
  return L"." + name;
}

TUpdateCheckResult EvaluateUpdate(std::wstring_view installedVersion, std::wstring_view stableText,
                                  const std::optional<String>& betaText, bool includeBetaVersions) {
  TUpdateCheckResult result;
  result.Info = ParseVersionInfo(stableText);
  CompareVersions(result.Info.Version, result.Info.Version);  // a malformed stable version fails the check
  if (includeBetaVersions && betaText) {
    TVersionInfo beta = ParseVersionInfo(*betaText);
    if (CompareVersions(beta.Version, result.Info.Version) > 0) {
      result.Info = std::move(beta);
      result.Beta = true;
    }
  }
  result.UpdateAvailable = CompareVersions(result.Info.Version, installedVersion) > 0;
  return result;
}
