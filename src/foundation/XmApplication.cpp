/*
 * Holds the program's identity (version fields, GUID, release kind) in one process-wide state and
 * hands it to the instance manager. InitializeFromFile fills that state and has to succeed first:
 * until then the getters throw through Checked, and so do the texts built from them. The state is
 * replaced only at the very end, so a failed initialization leaves the former one in place.
 */
#include "foundation/XmApplication.h"

#include <windows.h>

#include <vector>

#include "foundation/FoundationStrings.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmInstanceManager.h"
#include "foundation/XmStartupTools.h"
#include "gui/Forms.h"

namespace {

struct TAppState {
  String CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, ProductName;
  uint16_t LanguageID = 0;
  String GUIDText;
  TReleaseKind ReleaseKind = rkFinal;
  bool Initialized = false;
};

TAppState& State() {
  static TAppState state;
  return state;
}

const TAppState& Checked() {
  if (!State().Initialized) throw Exception(LoadStr(SAppNotInitialized));
  return State();
}

// A file without a readable version block is accepted and leaves the fields empty; a block that is
// there but incomplete throws.
void ReadVersionInfo(const String& fileName, TAppState& s) {
  DWORD dummy = 0;
  DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &dummy);
  if (size == 0) return;  // no version block: the fields stay empty
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoW(fileName.c_str(), 0, size, block.data())) return;
  void* p = nullptr;
  UINT len = 0;
  // One translation entry is two 16-bit words, language and code page, so 4 bytes. A block listing
  // two languages gives 8 and is refused.
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &p, &len) || len != 4 || !p)
    throw EInvalidVersionInfo(LoadStr(SInvalidVersionInfo));
  const uint16_t* words = static_cast<const uint16_t*>(p);
  // The strings lie under the translation in hexadecimal: words 0x0409 and 0x04B0 give
  // \StringFileInfo\040904B0\.
  String prefix = L"\\StringFileInfo\\" + IntToHex(words[0], 4) + IntToHex(words[1], 4) + L"\\";
  String* fields[] = {&s.CompanyName, &s.FileDescription, &s.FileVersion, &s.InternalName, &s.LegalCopyright, &s.ProductName};
  const wchar_t* names[] = {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright", L"ProductName"};
  // Collected apart and copied after the loop, so a missing or blank field leaves `s` without a
  // half-read set.
  TAppState read;
  String* readFields[] = {&read.CompanyName, &read.FileDescription, &read.FileVersion, &read.InternalName, &read.LegalCopyright, &read.ProductName};
  for (int i = 0; i < 6; ++i) {
    String sub = prefix + names[i];
    if (!VerQueryValueW(block.data(), sub.c_str(), &p, &len) || !p) throw EInvalidVersionInfo(LoadStr(SInvalidVersionInfo));
    const wchar_t* text = static_cast<const wchar_t*>(p);
    size_t n = 0;
    while (n < len && text[n]) ++n;
    readFields[i]->assign(text, n);
    if (Trim(*readFields[i]).empty()) throw EInvalidVersionInfo(LoadStr(SInvalidVersionInfo));
  }
  for (int i = 0; i < 6; ++i) *fields[i] = *readFields[i];
  s.LanguageID = words[0];
}

}  // namespace

bool IsBracedGuid(std::wstring_view t) {
  // 32 hex digits, 4 dashes and 2 braces make 38 characters. An empty text fails on the size,
  // before front and back are touched.
  if (t.size() != 38 || t.front() != L'{' || t.back() != L'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    wchar_t c = t[i];
    // Groups of 8, 4, 4, 4 and 12 digits after the brace at 0: digits fill 1 to 8, so the first
    // dash is at 9, and the last group runs from 25 to 36.
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
    if (dash ? c != L'-' : !hex) return false;
  }
  return true;
}

void TXmApplication::Initialize(const String& guidText, TReleaseKind releaseKind) {
  InitializeFromFile(guidText, releaseKind, XmStartup::GetProgramFileName());
}

void TXmApplication::InitializeFromFile(const String& guidText, TReleaseKind releaseKind, const String& versionFile) {
  // Runs before the checks below, so it has happened even when the GUID or the version block is
  // refused.
  if (Application) Application->Initialize();
  if (!IsBracedGuid(guidText)) throw EConvertError(LoadStr(SInvalidGUID), {guidText});
  TAppState s;
  s.GUIDText = guidText;
  s.ReleaseKind = releaseKind;
  ReadVersionInfo(versionFile, s);
  s.Initialized = true;
  State() = s;
}

bool TXmApplication::Initialized() { return State().Initialized; }
String TXmApplication::GetCompanyName() { return Checked().CompanyName; }
String TXmApplication::GetFileDescription() { return Checked().FileDescription; }
String TXmApplication::GetFileVersion() { return Checked().FileVersion; }
String TXmApplication::GetInternalName() { return Checked().InternalName; }
String TXmApplication::GetLegalCopyright() { return Checked().LegalCopyright; }
String TXmApplication::GetProductName() { return Checked().ProductName; }
uint16_t TXmApplication::GetLanguageID() { return Checked().LanguageID; }
String TXmApplication::GetInstanceGUID() { return Checked().GUIDText; }

String TXmApplication::GetVersionText() {
  const auto& s = Checked();
  // A FileVersion of 1.2 becomes "1.2 beta" for rkBeta and stays 1.2 for rkFinal.
  switch (s.ReleaseKind) {
    case rkAlpha: return s.FileVersion + L" alpha";
    case rkBeta: return s.FileVersion + L" beta";
    default: return s.FileVersion;
  }
}

String TXmApplication::GetInstanceName() {
  const auto& s = Checked();
  // The GUID keeps its braces: an InternalName of "My App" gives MyApp{...}. Copies find each
  // other by this name, so changing either part separates them from copies already running.
  return DeleteWhitespace(s.InternalName) + s.GUIDText;
}

void TXmApplication::StartInstanceManager(TInstanceAcceptProc accept, TInstanceReceivedProc received,
                                          uint32_t appNotifyValue, bool bringToFront) {
  XmInstance::Start(GetInstanceName(), std::move(accept), std::move(received), appNotifyValue, bringToFront);
}

void TXmApplication::SignalInstanceReady() { XmInstance::SignalReady(); }
