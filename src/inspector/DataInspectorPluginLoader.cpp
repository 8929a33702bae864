/*
 * Finds and loads the converter DLLs and keeps the one manager built from them. The loader lists
 * the DLLs of its folder and fetches the export of each, while TPluginManager collects the
 * descriptors during its construction. The loader is needed only for that time, so it can live on
 * the stack.
 */
#include "inspector/DataInspectorPluginLoader.h"

#include <windows.h>

#include "gui/Forms.h"
#include "inspector/InspectorStrings.h"

TPluginManager* PluginManager = nullptr;

String ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return String();
    // A path that does not fit is cut and reported with the full buffer size, so only a smaller
    // result is complete. Otherwise the buffer doubles, from 260 to 520 characters, and the call
    // is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? String() : path.substr(0, slash + 1);
}

TWindowsPluginLoader::TWindowsPluginLoader() : folder_(ProgramFolder() + L"Plugins\\") {}

TWindowsPluginLoader::TWindowsPluginLoader(const String& folder) : folder_(folder) {
  if (!folder_.empty() && folder_.back() != L'\\' && folder_.back() != L'/') folder_ += L'\\';
}

std::vector<String> TWindowsPluginLoader::FindLibraries() {
  std::vector<String> found;
  WIN32_FIND_DATAW data;
  // A missing folder is no error: the program simply has no plug-ins.
  HANDLE h = FindFirstFileW((folder_ + L"*.dll").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back(folder_ + data.cFileName);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return found;
}

TGetDataTypeConvertersFunc TWindowsPluginLoader::LoadExport(const String& library) {
  // The error mode belongs to the whole process, so the old one is restored right after the load.
  const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryW(library.c_str());
  SetErrorMode(oldMode);
  FARPROC get = module ? GetProcAddress(module, "GetDataTypeConverters") : nullptr;
  // A library that does not load and one without the export end in the same error.
  if (!get) throw EDTCInitFailed(LoadStr(SPluginFunctionFailed), {String(L"GetDataTypeConverters")});
  return reinterpret_cast<TGetDataTypeConvertersFunc>(reinterpret_cast<void*>(get));
}

void LoadConverterPlugins() {
  // A second call keeps the existing manager.
  if (PluginManager) return;
  TWindowsPluginLoader loader;
  PluginManager = new TPluginManager(loader, [](const Exception& e) {
    if (Application) Application->HandleException(&e);
  });
}

void FreeConverterPlugins() {
  delete PluginManager;
  PluginManager = nullptr;
}
