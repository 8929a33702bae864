#include "rtl/ResStr.h"

#include <algorithm>

namespace {

#ifdef _WIN32
HMODULE g_resourceModule = nullptr;

// String-table resources are stored in blocks of 16; LoadStringW with a zero
// buffer length returns a pointer into the resource itself, so texts of any
// length come back whole.
bool LoadFromModule(HMODULE module, int id, String& out) {
  const wchar_t* text = nullptr;
  int len = LoadStringW(module, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (len <= 0 || !text) return false;
  out.assign(text, static_cast<size_t>(len));
  return true;
}
#endif

}  // namespace

// The generated table is sorted by id: a lookup allocates nothing.
const wchar_t* FindBuiltInString(int id) {
  const TResStringEntry* end = KovStringTable + KovStringTableCount;
  auto it = std::lower_bound(KovStringTable, end, id, [](const TResStringEntry& e, int v) { return e.Id < v; });
  return (it != end && it->Id == id) ? it->Text : nullptr;
}

String LoadStr(int id) {
#ifdef _WIN32
  String s;
  if (g_resourceModule && LoadFromModule(g_resourceModule, id, s)) return s;
  if (LoadFromModule(GetModuleHandleW(nullptr), id, s)) return s;
#endif
  const wchar_t* text = FindBuiltInString(id);
  return text ? String(text) : String();
}

#ifdef _WIN32
void SetResourceModule(HMODULE module) { g_resourceModule = module; }
HMODULE GetResourceModule() { return g_resourceModule; }
#endif
