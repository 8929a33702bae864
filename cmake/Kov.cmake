# Helpers shared by the folders' CMakeLists.

# kov_library(<name> PORTABLE <src>... WINDOWS <src>... DEPS <lib>...)
# PORTABLE sources build everywhere (natively under the sanitizers too);
# WINDOWS sources only in the cross build. A library with nothing portable
# does not exist in the host build.
function(kov_library name)
  cmake_parse_arguments(ARG "" "" "PORTABLE;WINDOWS;DEPS;WINDOWS_DEPS" ${ARGN})
  set(sources ${ARG_PORTABLE})
  if(KOV_WINDOWS)
    list(APPEND sources ${ARG_WINDOWS})
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(KOV_WINDOWS AND ARG_WINDOWS_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_WINDOWS_DEPS})
  endif()
endfunction()

# kov_test(<name> SOURCES <src>... DEPS <lib>... [WINDOWS] [NO_MAIN])
# One ctest entry per executable. WINDOWS tests exist only in the cross build
# and run under Wine through the cross-compiling emulator.
function(kov_test name)
  cmake_parse_arguments(ARG "WINDOWS;NO_MAIN" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(ARG_WINDOWS AND NOT KOV_WINDOWS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Line tables only for a test's own sources in the optimised builds: a
  # third less compile time and smaller objects to link, and a crash or
  # guarded-heap report still names file and line (the libraries keep -g).
  target_compile_options(${name} PRIVATE $<$<AND:$<CONFIG:RelWithDebInfo>,$<COMPILE_LANGUAGE:CXX>>:-g1>)
  if(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(KOV_WINDOWS)
    # Under Wine every test takes a lane of its own (a display, focus,
    # clipboard and Wine prefix): see cmake/wine-lane.sh.
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS desktops:1)
  endif()
endfunction()

# Every folder keeps its user-visible texts in <Name>Strings.def files of
# KOV_STR(<identifier>, <id>, L"<text>") lines. They become the string-table
# resource of Kov.exe and the built-in English table that LoadStr falls back to.
function(kov_generate_string_tables)
  file(GLOB_RECURSE defs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*Strings.def)
  list(SORT defs)
  set(out ${CMAKE_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${out}/KovStrings.rc ${out}/KovStringTable.cpp
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/gen_strings.py
            --rc ${out}/KovStrings.rc --cpp ${out}/KovStringTable.cpp
            --root ${PROJECT_SOURCE_DIR}/src ${defs}
    DEPENDS ${defs} ${PROJECT_SOURCE_DIR}/cmake/gen_strings.py
    COMMENT "Generating the string tables"
    VERBATIM)
  # The outputs are used by targets of other folders, which depend on this.
  # The German language module's table (Langs\Kov.DEU) and the tests' view of
  # it: res/Langs/German.def keyed by the identifiers of the same files.
  set(german ${PROJECT_SOURCE_DIR}/res/Langs/German.def)
  add_custom_command(
    OUTPUT ${out}/KovDEU.rc ${out}/KovGerman.inc
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/gen_language.py
            --translation ${german} --language "LANG_GERMAN, SUBLANG_GERMAN"
            --rc ${out}/KovDEU.rc --inc ${out}/KovGerman.inc ${defs}
    DEPENDS ${defs} ${german} ${PROJECT_SOURCE_DIR}/cmake/gen_language.py ${PROJECT_SOURCE_DIR}/cmake/gen_strings.py
    COMMENT "Generating the German string table"
    VERBATIM)
  add_custom_target(kov_strings DEPENDS ${out}/KovStrings.rc ${out}/KovStringTable.cpp
                                        ${out}/KovDEU.rc ${out}/KovGerman.inc)
  set(KOV_GERMAN_RC ${out}/KovDEU.rc PARENT_SCOPE)
  set(KOV_STRINGS_RC ${out}/KovStrings.rc PARENT_SCOPE)
  set(KOV_STRINGS_CPP ${out}/KovStringTable.cpp PARENT_SCOPE)
endfunction()

# kov_benchmark(<name> [WINDOWS] SOURCES <src>... DEPS <lib>...)
# Never run by ctest (speed is measured, not asserted); scripts/bench builds
# and runs them. Without WINDOWS: a Google Benchmark program of the native
# builds (scripts/bench uses the optimised bench preset, without sanitizers).
# WINDOWS: a program of the cross build on the harness in tests/bench
# (KOV_BENCHMARK, median and minimum per operation), run under Wine; it is
# part of the win64 build so it keeps compiling, and of the kov_benchmarks
# target.
function(kov_benchmark name)
  cmake_parse_arguments(ARG "WINDOWS" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_WINDOWS)
    if(NOT KOV_WINDOWS)
      return()
    endif()
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/bench/KovBenchMain.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    if(NOT TARGET kov_benchmarks)
      add_custom_target(kov_benchmarks)
    endif()
    add_dependencies(kov_benchmarks ${name})
    return()
  endif()
  if(KOV_WINDOWS)
    return()
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# The guarded heap (src/rtl/WinGuardedHeap) replaces operator new and delete
# in every program of the cross build, off unless KOV_GUARDED_HEAP=1: linked
# as objects, so that no program can miss it. A program with an allocator of
# its own sets the target property KOV_OWN_ALLOCATOR.
function(kov_link_guarded_heap)
  if(NOT KOV_WINDOWS)
    return()
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      get_target_property(own ${t} KOV_OWN_ALLOCATOR)
      if(type STREQUAL "EXECUTABLE" AND NOT own)
        target_link_libraries(${t} PRIVATE kov_guarded_heap)
      endif()
    endforeach()
  endwhile()
endfunction()

# kov_delay_import(<dll>): an imported library `kov_delay_<dll>` that links
# the system library <dll>.dll so that it is loaded on the first call of one
# of its functions instead of at the program's start (the mingw-w64 runtime's
# __delayLoadHelper2 resolves each). Libraries that only a few commands use
# (the update check's internet library, accessibility, the random fill's
# random numbers) link it in place of the plain name; elsewhere it is that
# plain name. The exports come from the toolchain's own import library.
function(kov_delay_import dll)
  set(target kov_delay_${dll})
  if(TARGET ${target})
    return()
  endif()
  if(NOT KOV_WINDOWS)
    add_library(${target} INTERFACE)
    return()
  endif()
  find_library(plain_${dll} NAMES lib${dll}.a ${dll} REQUIRED)
  find_program(KOV_DLLTOOL NAMES ${KOV_MINGW_PREFIX}-dlltool REQUIRED)
  find_program(KOV_NM NAMES ${KOV_MINGW_PREFIX}-nm REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${KOV_NM} -g --defined-only ${plain_${dll}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "__imp_[A-Za-z0-9_@]+" imports "${symbols}")
  list(REMOVE_DUPLICATES imports)
  list(TRANSFORM imports REPLACE "^__imp_" "")
  list(JOIN imports "\n" exports)
  file(WRITE ${dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${KOV_DLLTOOL} --input-def ${dir}/${dll}.def --dllname ${dll}.dll
                          --output-delaylib ${dir}/lib${dll}_delay.a
                  COMMAND_ERROR_IS_FATAL ANY)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${dir}/lib${dll}_delay.a)
endfunction()
