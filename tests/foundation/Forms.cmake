# Tests of the foundation's forms, controls and progress window.
kov_test(foundation_forms_test WINDOWS
  SOURCES FormsProgressTest.cpp FormsXmFormTest.cpp FormsMessageBoxesTest.cpp FormsNumEditTest.cpp FormsListControlsTest.cpp FormsSmallControlsTest.cpp ${KOV_GUI_TEST_RC}
  DEPS kov_foundation)
# The gallery also shows the program's hex edit control (with its bookmark glyphs).
kov_test(foundation_gallery WINDOWS NO_MAIN
  SOURCES FormsGallery.cpp ${KOV_GUI_TEST_RC} ${PROJECT_SOURCE_DIR}/src/hexedit/XmHexEdit.rc
  DEPS kov_foundation kov_hexedit kov_toolbar)
kov_test(foundation_options_placement_tests WINDOWS
  SOURCES XmOptionsPlacementTest.cpp XmOptionsPlacementTest.rc ${KOV_GUI_TEST_RC}
  DEPS kov_foundation)
