/*
 * Chooses the language module for the program's texts and installs it as the resource module.
 * InitializeStartup drives this: GetLanguageList yields abbreviations from the override variable,
 * the stored files or a choice made in a second run of the program, FindLanguageModule picks the
 * first existing file, and LoadLanguageModule loads it. Started with the choice switch, the
 * program instead saves a choice and ends, and its exit code tells the waiting copy whether to
 * read the files again. The loaded module and its path are kept in g_module and g_moduleFile.
 */
#include "foundation/XmLanguage.h"

#include <mmsystem.h>
// Its PlaySound macro would rename the popup position's PlaySound member in
// the next files of a unity batch.
#undef PlaySound
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/FoundationStrings.h"
#include "foundation/XmStartupTools.h"

namespace XmLanguage {

// Declarations, not a directive: a directive would reach the next files
// of a unity batch.
using XmStartup::CodePageToWide;
using XmStartup::CreateFolderPath;
using XmStartup::ExtractFileFolder;
using XmStartup::ExtractFileNamePart;
using XmStartup::FileExistsNotFolder;
using XmStartup::GetAppSettingsFolder;
using XmStartup::GetAppSettingsLocations;
using XmStartup::GetFileCompanyName;
using XmStartup::GetFileLanguageID;
using XmStartup::GetFileProductName;
using XmStartup::GetProgramFileName;
using XmStartup::ReadFileBytes;
using XmStartup::ReplaceExtension;
using XmStartup::RunAndWait;
using XmStartup::WriteFileBytes;
using XmStartup::TAppSettingsLocation;
using XmStartup::WideToCodePage;

namespace {

HMODULE g_module = nullptr;
String g_moduleFile;

// The override variable: whether it exists, and its trimmed value.
bool ReadOverride(String& value) {
  DWORD n = GetEnvironmentVariableW(kOverrideVariable, nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value.clear();
    return true;  // exists and is empty
  }
  std::vector<wchar_t> buf(n + 1, 0);
  n = GetEnvironmentVariableW(kOverrideVariable, buf.data(), static_cast<DWORD>(buf.size()));
  value = Trim(String(buf.data(), n));
  return true;
}

void AppendList(String& list, const String& part) {
  if (part.empty()) return;
  if (!list.empty() && list.back() != L',') list += L',';
  list += part;
}

String LanguageFileOf(TAppSettingsLocation location) {
  const String program = GetProgramFileName();
  const String product = GetFileProductName(program);
  String folder = GetAppSettingsFolder(GetFileCompanyName(program), product, location);
  if (folder.empty()) return String();
  return XmStartup::AddTrailingBackslash(folder) + product + L".lang";
}

// The user's UI language abbreviations, tried when the list is empty.
std::vector<String> DefaultLanguages() {
  String abbr = LanguageAbbreviation(GetUserDefaultUILanguage());
  std::vector<String> items;
  // The full form comes first and so is preferred: German (Germany) gives "DEU", then "DE".
  if (!abbr.empty()) items.push_back(abbr);
  if (abbr.size() > 2) items.push_back(abbr.substr(0, 2));
  return items;
}

String LookUp(const String& base, const std::vector<String>& items) {
  // The first existing file wins, so the order of the items is the order of preference.
  for (const auto& item : items) {
    String name = base + L"." + item;
    if (!item.empty() && FileExistsNotFolder(name)) return name;
  }
  return String();
}

std::vector<String> SplitList(const String& list) {
  std::vector<String> items;
  size_t start = 0;
  // Running up to and including size() handles the last part. Blank parts are dropped, so "DEU,
  // ,FR" gives "DEU" and "FR", and an empty list gives nothing.
  while (start <= list.size()) {
    size_t end = list.find(L',', start);
    if (end == String::npos) end = list.size();
    String item = Trim(std::wstring_view(list).substr(start, end - start));
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

String LanguageName(LCID lcid, bool neutral) {
  wchar_t buf[256] = {};
  if (GetLocaleInfoW(lcid, LOCALE_SLANGUAGE, buf, 256) <= 0) return String();
  String name = buf;
  if (neutral) name = Trim(name.substr(0, name.find(L'(')));
  return name;
}

// EnumSystemLocalesW passes no user pointer to its callback, so the target list and the program's
// own language travel in these globals.
TLangNameAndIDArray* g_available = nullptr;
uint16_t g_ownLanguage = 0;
bool g_hasOwnLanguage = false;

// Adds a locale and its neutral language when the program has texts for them: "00000407" gives the
// IDs 0x0407 and 0x0007. TRUE is returned even for unreadable text, so the enumeration goes on.
BOOL CALLBACK EnumLocale(LPWSTR text) {
  wchar_t* end = nullptr;
  unsigned long lcid = std::wcstoul(text, &end, 16);
  if (!end || *end || end == text) return TRUE;
  const uint16_t lang = LANGIDFROMLCID(lcid);
  const uint16_t ids[2] = {lang, static_cast<uint16_t>(MAKELANGID(PRIMARYLANGID(lang), SUBLANG_NEUTRAL))};
  const String program = GetProgramFileName();
  for (int i = 0; i < 2; ++i) {
    uint16_t id = ids[i];
    bool neutral = i == 1;
    // Locales of one language share the neutral ID, as 0x0407 and 0x0C07 share 0x0007, so it is
    // added once.
    if (std::any_of(g_available->begin(), g_available->end(), [id](const TLangNameAndID& l) { return l.ID == id; }))
      continue;
    // The program's own language needs no module file to be offered.
    bool has = g_hasOwnLanguage && id == g_ownLanguage;
    if (!has) {
      String abbr = LanguageAbbreviation(neutral ? id : lang);
      if (neutral) abbr = abbr.substr(0, 2);
      has = !abbr.empty() && !GetResourceModuleNameForLocale(program, abbr).empty();
    }
    if (has) g_available->push_back({id, LanguageName(MAKELCID(lang, SORT_DEFAULT), neutral)});
  }
  return TRUE;
}

// Lives on the stack of ShowLanguageChoiceDialog; the dialog is modal, so the pointer in DWLP_USER
// stays valid until it closes. Selected is an index into Languages, or -1 for none.
struct TDlgUserData {
  const TLangNameAndIDArray* Languages;
  int Selected;
};

INT_PTR CALLBACK LanguageChoiceDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dlg, DWLP_USER, lParam);
      auto* data = reinterpret_cast<TDlgUserData*>(lParam);
      const String product = GetFileProductName(GetProgramFileName());
      SetWindowTextW(dlg, Format(LoadStr(SLangChooseCaption), {product}).c_str());
      if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"))
        SendDlgItemMessageW(dlg, 1001, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      String prompt = Format(LoadStr(SLangChoosePrompt), {product});
      if (prompt.size() > 1024) prompt.resize(1024);
      SetDlgItemTextW(dlg, 1002, prompt.c_str());
      // Index -1 appends without sorting, so a combo box index is also an index into Languages.
      for (const auto& l : *data->Languages)
        SendDlgItemMessageW(dlg, 1000, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(l.Name.c_str()));
      SendDlgItemMessageW(dlg, 1000, CB_SETCURSEL, static_cast<WPARAM>(data->Selected), 0);
      SetDlgItemTextW(dlg, IDOK, LoadStr(SLangOK).c_str());
      SetDlgItemTextW(dlg, IDCANCEL, LoadStr(SLangCancel).c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      auto* data = reinterpret_cast<TDlgUserData*>(GetWindowLongPtrW(dlg, DWLP_USER));
      if (LOWORD(wParam) == IDOK) {
        data->Selected = static_cast<int>(SendDlgItemMessageW(dlg, 1000, CB_GETCURSEL, 0, 0));
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 2);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

void ShowError(const String& message) {
  String text = message;
  if (!text.empty() && text.back() != L'.') text += L'.';
  MessageBoxW(GetActiveWindow(), text.c_str(), LoadStr(SLangErrorCaption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

bool HasChooseLangSwitch() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool found = false;
  for (int i = 1; argv && i < argc; ++i)
    if (std::wstring_view(argv[i]) == kChooseLangSwitch) found = true;
  if (argv) LocalFree(argv);
  return found;
}

String ReadStoredLanguages() {
  String list;
  for (auto location : GetAppSettingsLocations()) {
    String file = LanguageFileOf(location);
    if (!file.empty()) AppendList(list, Trim(CodePageToWide(ReadFileBytes(file), CP_ACP)));
  }
  return list;
}

String ReadLanguageSettingsFiles(const String& programFile) {
  // The copy started below carries the switch and must not start another one.
  if (HasChooseLangSwitch()) return String();
  String list = ReadStoredLanguages();
  if (!list.empty()) return list;
  // Nothing stored: a copy of the program asks the user and stores the
  // choice; a cancelled or failed choice leaves the list empty. One such run
  // per start: a choice that still cannot be read back must not make the
  // program start copies of itself without end.
  uint32_t exitCode = 1;
  String cmd = L"\"" + programFile + L"\" " + kChooseLangSwitch;
  // Exit code 0 means that the copy has saved a choice; only then are the files worth a second
  // read.
  if (RunAndWait(cmd, SW_SHOWNORMAL, nullptr, exitCode) != 0 || exitCode != 0) return String();
  return ReadStoredLanguages();
}

String GetLanguageList(const String& programFile, bool runChoiceWhenEmpty) {
  String value;
  // An existing override wins even when it is empty: no file is read and no choice is offered, and
  // FindLanguageModule then falls back to the user's UI language.
  if (ReadOverride(value)) return value;
  return Trim(runChoiceWhenEmpty ? ReadLanguageSettingsFiles(programFile) : ReadStoredLanguages());
}

// "Tool.exe" gives "Langs\Tool" in the same folder, to which LookUp adds ".DEU" or another
// abbreviation.
String GetLanguageFileBaseName(const String& moduleName) {
  String name = ExtractFileNamePart(moduleName);
  if (name.empty()) return String();
  return ExtractFileFolder(moduleName) + L"Langs\\" + ReplaceExtension(name, L"");
}

String FindLanguageModule(const String& programFile, const String& languageList) {
  String value;
  // The override looks beside the program, not in "Langs".
  String base = ReadOverride(value) ? ReplaceExtension(programFile, L"") : GetLanguageFileBaseName(programFile);
  if (base.empty()) return String();
  auto items = SplitList(languageList);
  if (items.empty()) items = DefaultLanguages();
  return LookUp(base, items);
}

String GetResourceModuleNameForLocale(const String& programFile, const String& locale) {
  return LookUp(GetLanguageFileBaseName(programFile), {locale});
}

String LoadLanguageModule(const String& programFile, const String& languageList) {
  // Done first, so a failed search or load leaves the built-in texts and not the previous
  // language.
  UnloadLanguageModule();
  String file = FindLanguageModule(programFile, languageList);
  if (file.empty()) return String();
  // Mapped as data only: resources can be read, but no code of the module runs.
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return String();  // an unusable module: the built-in texts
  g_module = module;
  g_moduleFile = file;
  SetResourceModule(module);
  return file;
}

String LoadedLanguageModule() { return g_moduleFile; }

void UnloadLanguageModule() {
  if (!g_module) return;
  // Detached before it is freed, so that no text is looked up in an unloaded module.
  SetResourceModule(nullptr);
  FreeLibrary(g_module);
  g_module = nullptr;
  g_moduleFile.clear();
}

// For a neutral ID the default region is asked and the result cut to two letters: 0x0007 becomes
// 0x0407, which gives "DEU" and then "DE". Failure gives an empty string.
String LanguageAbbreviation(uint16_t langId) {
  wchar_t buf[16] = {};
  bool neutral = SUBLANGID(langId) == SUBLANG_NEUTRAL;
  LCID lcid = MAKELCID(neutral ? MAKELANGID(PRIMARYLANGID(langId), SUBLANG_DEFAULT) : langId, SORT_DEFAULT);
  if (GetLocaleInfoW(lcid, LOCALE_SABBREVLANGNAME, buf, 16) <= 0) return String();
  String abbr = buf;
  return neutral ? abbr.substr(0, 2) : abbr;
}

// Built once per process, so modules added later do not show up. g_available points to the cache
// only during the enumeration.
TLangNameAndIDArray GetAvailableLanguages() {
  static TLangNameAndIDArray cache;
  static bool built = false;
  if (built) return cache;
  g_hasOwnLanguage = GetFileLanguageID(GetProgramFileName(), g_ownLanguage);
  g_available = &cache;
  EnumSystemLocalesW(EnumLocale, LCID_SUPPORTED);
  g_available = nullptr;
  std::sort(cache.begin(), cache.end(),
            [](const TLangNameAndID& a, const TLangNameAndID& b) { return lstrcmpW(a.Name.c_str(), b.Name.c_str()) < 0; });
  built = true;
  return cache;
}

// The order of the candidates counts, not that of the list. Whole IDs are compared, so 0x0C07
// matches neither 0x0407 nor 0x0007. Without a match the first language is returned, or 0 for an
// empty list.
uint16_t FindPreferredLanguage(const TLangNameAndIDArray& languages) {
  const uint16_t candidates[] = {GetUserDefaultUILanguage(), GetUserDefaultLangID(), GetSystemDefaultLangID(), 9};
  for (uint16_t c : candidates)
    for (const auto& l : languages)
      if (l.ID == c) return c;
  return languages.empty() ? 0 : languages.front().ID;
}

// Choices are written to the first location only, while ReadStoredLanguages goes through all of
// them in order.
String LanguageSettingsFile() {
  auto locations = GetAppSettingsLocations();
  return locations.empty() ? String() : LanguageFileOf(locations.front());
}

bool ChooseAndSaveLanguage() {
  auto languages = GetAvailableLanguages();
  uint16_t selected = FindPreferredLanguage(languages);
  // A single language is saved without asking. A cancelled dialog returns before anything is
  // written, so stored settings stay as they were.
  if (languages.size() != 1 && !ShowLanguageChoiceDialog(languages, selected)) return false;
  if (languages.size() == 1) selected = languages.front().ID;
  String path = LanguageSettingsFile();
  String abbr = LanguageAbbreviation(selected);
  if (path.empty() || abbr.empty() || !CreateFolderPath(ExtractFileFolder(path)) ||
      !WriteFileBytes(path, WideToCodePage(abbr, CP_ACP)))
    throw ECouldNotWriteToLocaleSettingsFile(LoadStr(SLangCouldNotWrite), {path});
  return true;
}

bool ShowLanguageChoiceDialog(const TLangNameAndIDArray& languages, uint16_t& langId) {
  TDlgUserData data{&languages, -1};
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].ID == langId) data.Selected = static_cast<int>(i);
  INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), L"LANGUAGECHOICEDIALOG", nullptr, LanguageChoiceDlgProc,
                              reinterpret_cast<LPARAM>(&data));
  // Selected is -1 when OK was pressed with nothing selected; the range check treats that like a
  // cancel and leaves langId alone.
  if (r != 1 || data.Selected < 0 || data.Selected >= static_cast<int>(languages.size())) return false;
  langId = languages[static_cast<size_t>(data.Selected)].ID;
  return true;
}

// True means that the program goes on; false means that it should end with exitCode, 0 after a
// saved choice and 1 after a cancel or an ELanguageError.
bool InitializeStartup(int& exitCode) {
  static bool timer = [] {
    timeBeginPeriod(1);
    std::atexit([] { timeEndPeriod(1); });
    return true;
  }();
  (void)timer;
  try {
    if (GetResourceModule() != nullptr) throw ELanguageError(LoadStr(SLangLoaderInstalled));
    if (HasChooseLangSwitch()) {
      exitCode = ChooseAndSaveLanguage() ? 0 : 1;
      return false;
    }
    const String program = GetProgramFileName();
    LoadLanguageModule(program, GetLanguageList(program, true));
    return true;
  } catch (const ELanguageError& e) {
    ShowError(e.Message);
    exitCode = 1;
    return false;
  }
}

}  // namespace XmLanguage
