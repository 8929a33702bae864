# The foundation's forms, controls and progress window (Windows only).
list(APPEND foundation_windows
  XmForms.cpp
  XmFormProgress.cpp
  XmMessageBoxes.cpp
  XmNumEdit.cpp
  XmRefreshLimiter.cpp
  XmListView.cpp
  XmFileDialogs.cpp
  XmLabel.cpp
  XmTabControl.cpp
  XmStatusBar.cpp
  XmSizeGrip.cpp
  XmDropFiles.cpp
  XmGraphics.cpp
  XmHotLink.cpp
  XmBlending.cpp
  XmRichEdit.cpp
  XmTaskManager.cpp)
list(APPEND foundation_deps)
list(APPEND foundation_windows_deps kov_gui shlwapi)
