# Tests of the foundation services.
kov_test(foundation_formatting_tests SOURCES XmFormattingTest.cpp DEPS kov_foundation)
kov_test(foundation_config_text_tests SOURCES XmConfigTextTest.cpp DEPS kov_foundation)
