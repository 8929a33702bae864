# Tests of the foundation services.
kov_test(foundation_formatting_tests SOURCES XmFormattingTest.cpp DEPS kov_foundation)
kov_test(foundation_config_text_tests SOURCES XmConfigTextTest.cpp DEPS kov_foundation)
kov_test(foundation_progress_tests SOURCES XmProgressTest.cpp DEPS kov_foundation)
kov_test(foundation_settings_tests WINDOWS SOURCES XmSettingsTest.cpp XmSettingsTest.rc DEPS kov_foundation)
# Resource-only files with unusual version blocks for the application tests.
kov_language_module(foundation_two_translations RC XmApplicationTwoTranslations.rc NAME foundation_two_translations ABBR dll
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
kov_language_module(foundation_blank_entry RC XmApplicationBlankEntry.rc NAME foundation_blank_entry ABBR dll
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
kov_language_module(foundation_no_version RC XmApplicationNoVersion.rc NAME foundation_no_version ABBR dll
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(TARGET foundation_settings_tests)
  add_dependencies(foundation_settings_tests foundation_two_translations foundation_blank_entry foundation_no_version)
endif()
if(KOV_WINDOWS)
  add_executable(foundation_instance_helper XmInstanceHelper.cpp XmInstanceHelper.rc)
  target_include_directories(foundation_instance_helper PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(foundation_instance_helper PRIVATE -municode)
  target_link_libraries(foundation_instance_helper PRIVATE kov_foundation)
endif()
kov_test(foundation_instance_tests WINDOWS SOURCES XmInstanceTest.cpp DEPS kov_foundation)
if(TARGET foundation_instance_tests)
  add_dependencies(foundation_instance_tests foundation_instance_helper)
endif()
kov_test(foundation_language_tests WINDOWS NO_MAIN SOURCES XmLanguageTest.cpp XmLanguageTest.rc DEPS kov_foundation)
kov_language_module(foundation_language_module RC XmLanguageTestModule.rc NAME foundation_language_tests ABBR DEU)
kov_language_module(foundation_language_beside RC XmLanguageTestBeside.rc NAME foundation_language_tests ABBR DEU
                    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(TARGET foundation_language_tests)
  add_dependencies(foundation_language_tests foundation_language_module foundation_language_beside)
endif()
kov_test(foundation_system_paths_tests SOURCES XmSystemTest.cpp DEPS kov_foundation)
# Alone: it finds itself by its file name among the processes.
kov_test(foundation_system_tests WINDOWS ALONE SOURCES XmSystemWinTest.cpp XmSystemWinTest.rc DEPS kov_foundation ws2_32)
if(TARGET foundation_system_tests)
  add_dependencies(foundation_system_tests foundation_two_translations foundation_no_version)
endif()
