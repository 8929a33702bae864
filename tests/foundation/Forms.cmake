# Tests of the foundation's forms, controls and progress window.
kov_test(foundation_forms_test WINDOWS
  SOURCES FormsProgressTest.cpp FormsXmFormTest.cpp FormsMessageBoxesTest.cpp FormsNumEditTest.cpp FormsListControlsTest.cpp FormsSmallControlsTest.cpp ${KOV_GUI_TEST_RC}
  DEPS kov_foundation)
kov_test(foundation_gallery WINDOWS NO_MAIN
  SOURCES FormsGallery.cpp ${KOV_GUI_TEST_RC}
  DEPS kov_foundation)
