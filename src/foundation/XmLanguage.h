#pragma once
// The user-interface language: which language module (a resource-only file
// Langs\<program name>.<ABBR>) the program's texts come from, chosen at the
// very start of the run before any text is loaded.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"

namespace XmLanguage {

struct TLangNameAndID {
  uint16_t ID;
  String Name;
};
using TLangNameAndIDArray = std::vector<TLangNameAndID>;

KOV_DECLARE_EXCEPTION(ELanguageError, Exception);
KOV_DECLARE_EXCEPTION(ECouldNotWriteToLocaleSettingsFile, ELanguageError);

const wchar_t kChooseLangSwitch[] = L"/chooselang";
const wchar_t kOverrideVariable[] = L"Zezuzezir_Locale_Override";

// The first call of wWinMain. Raises the timer resolution to 1 ms for the
// run, settles the language and loads its module for LoadStr. Returns false
// when the process must end now with `exitCode` (the "/chooselang" run, or
// an error that was already shown).
bool InitializeStartup(int& exitCode);

// The steps, for callers and tests:
// Whether a parameter of this process's command line is exactly "/chooselang".
bool HasChooseLangSwitch();
// The contents of the language settings files of every settings location,
// joined with ","; when none holds anything, the program is run with
// "/chooselang" and the files are read again.
String ReadLanguageSettingsFiles(const String& programFile);
// The same without starting the choice run.
String ReadStoredLanguages();
// The language list in effect: the environment override when it exists,
// else the stored languages.
String GetLanguageList(const String& programFile, bool runChoiceWhenEmpty);
// The language module the lookup finds for the list (empty: none).
String FindLanguageModule(const String& programFile, const String& languageList);
// As FindLanguageModule with the list being just `locale`.
String GetResourceModuleNameForLocale(const String& programFile, const String& locale);
// "<folder>\Langs\<name without extension>".
String GetLanguageFileBaseName(const String& moduleName);
// Loads the module as a data file and makes LoadStr read it first; returns
// the module's path or "" when none was found.
String LoadLanguageModule(const String& programFile, const String& languageList);
// The file of the loaded language module, or "".
String LoadedLanguageModule();
// Frees the loaded module (LoadStr reads the built-in texts again).
void UnloadLanguageModule();

// The abbreviation of a language ("ENU"; two letters for a neutral language).
String LanguageAbbreviation(uint16_t langId);
TLangNameAndIDArray GetAvailableLanguages();
uint16_t FindPreferredLanguage(const TLangNameAndIDArray& languages);
// The file the choice is stored in: the first settings location.
String LanguageSettingsFile();
// False when the user cancelled.
bool ChooseAndSaveLanguage();
bool ShowLanguageChoiceDialog(const TLangNameAndIDArray& languages, uint16_t& langId);

}  // namespace XmLanguage
