# The foundation's forms, controls and progress window (Windows only).
list(APPEND foundation_windows
  XmForms.cpp
  XmFormProgress.cpp
  XmMessageBoxes.cpp)
list(APPEND foundation_deps)
list(APPEND foundation_windows_deps kov_gui shlwapi)
