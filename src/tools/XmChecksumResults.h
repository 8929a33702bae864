#pragma once
// The results of a checksum run as the checksum panel lists them: one row
// per generator with its name, result and usage, an image telling whether
// the result matches the expected value, and the texts copied from rows.
#include <vector>

#include "tools/XmCheckNumbers.h"

// A result matches an expected text when both, without the characters 1 to
// 32 (blanks, tabs, line breaks), are equal apart from ASCII letter case.
bool ChecksumMatches(const String& result, const String& expected);
// The expected text holds more than blanks (characters 1 to 32).
bool HasExpectedChecksum(const String& expected);

// Images of the panel's list: none, the result matches, it differs.
constexpr int ciNone = -1;
constexpr int ciMatch = 0;
constexpr int ciDiffers = 1;

struct TChecksumRow {
  String Name;
  String Result;
  String Usage;
  int Image = ciNone;
  bool operator==(const TChecksumRow&) const = default;
};

// One row per generator of a finished run, results in lower case when the
// document shows lower-case hex letters.
std::vector<TChecksumRow> ChecksumRows(const TCheckNumberGenerators& generators, const String& expected,
                                       bool lowerCase);

// The results of the rows, one per line, trimmed of blanks and line breaks
// at both ends.
String ChecksumCopyText(const std::vector<TChecksumRow>& rows);
// "Name (Usage): Result" (without the parentheses when there is no usage),
// one row per line, trimmed the same way.
String ChecksumCopyDetailedText(const std::vector<TChecksumRow>& rows);
