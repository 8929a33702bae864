# Tests of the foundation services.
kov_test(foundation_formatting_tests SOURCES XmFormattingTest.cpp DEPS kov_foundation)
kov_test(foundation_config_text_tests SOURCES XmConfigTextTest.cpp DEPS kov_foundation)
kov_test(foundation_settings_tests WINDOWS SOURCES XmSettingsTest.cpp XmSettingsTest.rc DEPS kov_foundation)
# Resource-only files with unusual version blocks for the application tests.
kov_language_module(foundation_two_translations RC TwoTranslations.rc NAME foundation_two_translations ABBR dll
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
kov_language_module(foundation_blank_entry RC BlankEntry.rc NAME foundation_blank_entry ABBR dll
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
kov_language_module(foundation_no_version RC NoVersion.rc NAME foundation_no_version ABBR dll
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(TARGET foundation_settings_tests)
  add_dependencies(foundation_settings_tests foundation_two_translations foundation_blank_entry foundation_no_version)
endif()
