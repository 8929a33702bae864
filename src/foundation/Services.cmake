# The foundation services: helpers, settings stores, language modules,
# single instance.
include(${PROJECT_SOURCE_DIR}/cmake/KovLanguage.cmake)
list(APPEND foundation_portable XmFormatting.cpp XmStartupTools.cpp XmBestFit1252.cpp XmMemIniFile.cpp XmPersistentConfig.cpp XmSystemPaths.cpp XmHttpText.cpp)
list(APPEND foundation_windows XmFormattingWin.cpp XmStartupToolsWin.cpp XmRegistry.cpp XmConfigStores.cpp XmAppOptions.cpp XmApplication.cpp XmInstanceManager.cpp XmLanguage.cpp XmSysInfo.cpp XmSystem.cpp XmAdmin.cpp XmHttp.cpp)
# The internet library (the update check) is loaded on its first use.
kov_delay_import(wininet)
kov_delay_import(winmm)
list(APPEND foundation_windows_deps shlwapi shell32 version advapi32 kov_delay_winmm psapi ole32 uuid kov_delay_wininet)
