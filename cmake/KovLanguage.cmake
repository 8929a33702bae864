# kov_language_module(<target> RC <file.rc> NAME <base name> ABBR <abbreviation>
#                     [OUTPUT_DIRECTORY <dir>])
# Builds a resource-only DLL "<dir>/<base name>.<ABBR>" from a translated
# .rc file (a copy of the string table in another language). The program
# finds it as Langs\Kov.<ABBR> beside Kov.exe; the default directory is
# bin/Langs of the build.
function(kov_language_module target)
  cmake_parse_arguments(ARG "" "RC;NAME;ABBR;OUTPUT_DIRECTORY" "" ${ARGN})
  if(NOT KOV_WINDOWS)
    return()
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/Langs)
  endif()
  add_library(${target} MODULE ${ARG_RC})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_NAME}
    SUFFIX ".${ARG_ABBR}"
    LINKER_LANGUAGE C
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated ${PROJECT_SOURCE_DIR}/res)
  # No code, no run-time library, no entry point: resources only.
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles -Wl,-e,0)
  add_dependencies(${target} kov_strings)
endfunction()
