#pragma once
// The plug-in libraries of the running program: every "*.dll" in the folder
// "Plugins" beside the executable, loaded for good.
#include "inspector/DataInspectorPlugins.h"

class TWindowsPluginLoader : public TPluginLoader {
 public:
  // The "Plugins" folder beside the executable.
  TWindowsPluginLoader();
  // Another folder (with or without a trailing delimiter).
  explicit TWindowsPluginLoader(const String& folder);
  std::vector<String> FindLibraries() override;
  // Loads with the open-file error box suppressed; the library is never freed.
  TGetDataTypeConvertersFunc LoadExport(const String& library) override;
  const String& Folder() const { return folder_; }

 private:
  String folder_;
};

// The folder of the running executable, with a trailing delimiter.
String ProgramFolder();

// The program's plug-in descriptors, read once at start by
// LoadConverterPlugins; null before that.
extern TPluginManager* PluginManager;
// Loads the plug-ins beside the program; a failing library is shown in an
// error box through the application and skipped. Called once at start.
void LoadConverterPlugins();
// Frees the descriptors at the end; the libraries stay loaded.
void FreeConverterPlugins();
