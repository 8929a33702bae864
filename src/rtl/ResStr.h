#pragma once
// Resource strings: every user-visible text has a numeric id; LoadStr reads
// it from the language module when one is loaded and falls back to the
// program's own English text.
#include <cstddef>
#include <string>

using String = std::wstring;

struct TResStringEntry {
  int Id;
  const wchar_t* Text;
};

// The built-in English texts, generated from the *Strings.def files.
extern const TResStringEntry KovStringTable[];
extern const std::size_t KovStringTableCount;

// Built-in English text of an id, or nullptr.
const wchar_t* FindBuiltInString(int id);

// Text of a string id: language module, else the program's string table,
// else the built-in table; an unknown id gives an empty string.
String LoadStr(int id);

#ifdef _WIN32
#include <windows.h>
// The module whose string table LoadStr reads first (a language module).
// nullptr (the default) means the program itself.
void SetResourceModule(HMODULE module);
HMODULE GetResourceModule();
#endif
