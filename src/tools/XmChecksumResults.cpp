#include "tools/XmChecksumResults.h"

namespace {

// Drops the characters 1 to 32 and folds ASCII letters to upper case.
String Normalized(const String& s) {
  String r;
  r.reserve(s.size());
  for (wchar_t c : s) {
    if (c >= 1 && c <= 32) continue;
    r += c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
  }
  return r;
}

}  // namespace

bool ChecksumMatches(const String& result, const String& expected) {
  return Normalized(result) == Normalized(expected);
}

bool HasExpectedChecksum(const String& expected) { return !Normalized(expected).empty(); }

std::vector<TChecksumRow> ChecksumRows(const TCheckNumberGenerators& generators, const String& expected,
                                       bool lowerCase) {
  std::vector<TChecksumRow> rows;
  const bool compare = HasExpectedChecksum(expected);
  for (int i = 0; i < generators.GetCount(); ++i) {
    TCheckNumberGenerator* g = generators[i];
    TChecksumRow row{g->GetName(), g->GetResultHex(), g->GetDescription()};
    if (compare) row.Image = ChecksumMatches(row.Result, expected) ? ciMatch : ciDiffers;
    if (lowerCase) row.Result = LowerCase(row.Result);
    rows.push_back(std::move(row));
  }
  return rows;
}

String ChecksumCopyText(const std::vector<TChecksumRow>& rows) {
  String text;
  for (const TChecksumRow& r : rows) text += r.Result + L"\r\n";
  return Trim(text);
}

String ChecksumCopyDetailedText(const std::vector<TChecksumRow>& rows) {
  String text;
  for (const TChecksumRow& r : rows) {
    text += r.Name;
    if (!r.Usage.empty()) text += L" (" + r.Usage + L")";
    text += L": " + r.Result + L"\r\n";
  }
  return Trim(text);
}
