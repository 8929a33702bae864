# The foundation services: helpers, settings stores, language modules,
# single instance.
list(APPEND foundation_portable XmFormatting.cpp XmStartupTools.cpp XmMemIniFile.cpp XmPersistentConfig.cpp)
list(APPEND foundation_windows XmFormattingWin.cpp XmStartupToolsWin.cpp)
list(APPEND foundation_windows_deps shlwapi shell32 version)
