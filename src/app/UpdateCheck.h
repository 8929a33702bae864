#pragma once
// What the update check makes of the version files on the update server:
// "a.b.c.d" on line 0, the download address on line 3, more header lines up
// to the first empty line, then one change per line.
#include <cstdint>
#include <optional>
#include <vector>

#include "rtl/SysUtils.h"

// The difference of the first unequal field of two "a.b.c.d" versions, 0
// when all four are equal. EConvertError for anything but four decimal fields.
int64_t CompareVersions(std::wstring_view a, std::wstring_view b);

struct TVersionInfo {
  std::vector<String> Lines;  // CR LF, LF and CR all end a line
  String Version;             // line 0, trimmed
  String DownloadAddress;     // line 3 (empty when there is none)
  size_t FirstChangeLine = 0; // after the first empty line; Lines.size() when none
};
TVersionInfo ParseVersionInfo(std::wstring_view text);

// One line of the change list: "* ", "o " and "- " make bullets at indent 3,
// 12 and 21 (0: a plain paragraph); marker and blanks are trimmed off.
struct TChangeLine {
  String Text;
  int BulletIndent = 0;
  bool operator==(const TChangeLine&) const = default;
};
TChangeLine ParseChangeLine(std::wstring_view line);

// "." and the lower-cased abbreviated language name; only its first two
// letters when the sublanguage bits (10 to 15) of the id are 0.
String UpdateLanguageSuffix(uint16_t langId, std::wstring_view abbreviatedName);

struct TUpdateCheckResult {
  TVersionInfo Info;  // the file taken
  bool Beta = false;
  bool UpdateAvailable = false;
};
// Takes the beta file only when beta versions are included and it is newer
// than the stable one; the beta text is not looked at otherwise (it may be
// missing). EConvertError for a version that is not four numbers.
TUpdateCheckResult EvaluateUpdate(std::wstring_view installedVersion, std::wstring_view stableText,
                                  const std::optional<String>& betaText, bool includeBetaVersions);
