# Helpers shared by the folders' CMakeLists.

set(KOV_RUN_TEST ${CMAKE_CURRENT_LIST_DIR}/run-test.sh)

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

# kov_test(<name> SOURCES <src>... DEPS <lib>... [WINDOWS] [NO_MAIN] [ALONE] [TIMEOUT <s>] [SHARDS <n>])
# One ctest entry per program; SHARDS n > 1: n entries <name>_<i>of<n>, each
# running every n-th test of the program (GoogleTest's sharding), so that a
# long program spreads over the parallel lanes instead of ending last alone. WINDOWS tests exist only in the cross build
# and run under Wine through the cross-compiling emulator.
#
# Programs of one folder that share their resource files are linked into one
# executable, <folder>_group (no resources) or <folder>_<resources>_group:
# a link step per program cost more than its compile on a small machine. The
# ctest entry keeps the program's name and runs only the tests of the
# program's own source files (`<group> --kov_program=<name>`, see
# tests/TestGroupMain.cpp); a target of the program's name builds the group.
# NO_MAIN programs (a main of their own) and ALONE ones (a property of their
# own executable: its name, folder or allocator) stay programs of their own.
#
# Every entry runs through cmake/run-test.sh, which passes it only when the
# program also wrote GoogleTest's report of its whole run: a program that
# ends early with exit code 0 fails.
function(kov_test name)
  cmake_parse_arguments(ARG "WINDOWS;NO_MAIN;ALONE" "TIMEOUT;SHARDS" "SOURCES;DEPS" ${ARGN})
  if(ARG_WINDOWS AND NOT KOV_WINDOWS)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(ARG_NO_MAIN OR ARG_ALONE OR NOT KOV_TEST_GROUPS)
    add_executable(${name} ${ARG_SOURCES})
    _kov_test_target(${name})
    if(ARG_NO_MAIN)
      target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    else()
      target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    endif()
    set(program ${name})
    set(arguments --gtest_color=no)
  else()
    set(resources)
    set(sources)
    set(stem)
    foreach(src IN LISTS ARG_SOURCES)
      get_filename_component(abs ${src} ABSOLUTE)
      if(abs MATCHES "\\.rc$")
        list(APPEND resources ${abs})
        get_filename_component(rc ${abs} NAME_WE)
        string(TOLOWER ${rc} rc)
        string(REGEX REPLACE "tests?$" "" rc ${rc})
        string(APPEND stem "_${rc}")
      else()
        list(APPEND sources ${abs})
      endif()
    endforeach()
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(group ${folder}${stem}_group)
    if(NOT TARGET ${group})
      set(main ${CMAKE_CURRENT_BINARY_DIR}/${group}_programs.cpp)
      add_executable(${group} ${main} ${resources})
      _kov_test_target(${group})
      target_link_libraries(${group} PRIVATE kov_test_group_main GTest::gtest GTest::gmock)
      # The batches of each program's sources as they were in a program of
      # their own: test files of different programs never share a
      # translation unit (their file-local helpers may share names).
      set_target_properties(${group} PROPERTIES UNITY_BUILD_MODE GROUP)
      get_property(groups DIRECTORY PROPERTY KOV_TEST_GROUPS)
      if(NOT groups)
        cmake_language(DEFER CALL _kov_write_test_groups)
      endif()
      set_property(DIRECTORY APPEND PROPERTY KOV_TEST_GROUPS ${group})
    endif()
    target_sources(${group} PRIVATE ${sources})
    target_link_libraries(${group} PRIVATE ${ARG_DEPS})
    if(KOV_UNITY_BUILD)
      set(batch ${KOV_UNITY_BATCH_SIZE})
      if(batch LESS_EQUAL 0)
        list(LENGTH sources batch)
      endif()
      set(index 0)
      foreach(src IN LISTS sources)
        math(EXPR n "${index} / ${batch}")
        set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${name}_${n})
        math(EXPR index "${index} + 1")
      endforeach()
    endif()
    set(files)
    foreach(src IN LISTS sources)
      get_filename_component(file ${src} NAME)
      list(APPEND files ${file})
    endforeach()
    list(JOIN files "|" files)
    set_property(TARGET ${group} APPEND PROPERTY KOV_GROUP_PROGRAMS "${name}")
    set_property(TARGET ${group} PROPERTY KOV_GROUP_FILES_${name} "${files}")
    # The program's name builds its group; dependencies the folder adds to
    # it (peer programs, plug-ins) become the group's at the folder's end.
    add_custom_target(${name})
    add_dependencies(${name} ${group})
    set(program ${group})
    set(arguments --kov_program=${name} --gtest_color=no)
  endif()
  set(launcher)
  if(KOV_WINDOWS)
    set(launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  set(entries ${name})
  if(ARG_SHARDS GREATER 1)
    set(entries)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(entry ${name}_${number}of${ARG_SHARDS})
      add_test(NAME ${entry} COMMAND ${KOV_RUN_TEST} ${entry} ${launcher} $<TARGET_FILE:${program}> ${arguments})
      # A high cost starts the shards first where ctest has no timings of
      # an earlier run (a fresh clone): started last, they end last.
      set_tests_properties(${entry} PROPERTIES COST 1000
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND entries ${entry})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${KOV_RUN_TEST} ${name} ${launcher} $<TARGET_FILE:${program}> ${arguments})
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(KOV_WINDOWS)
    # Under Wine every test takes a lane of its own (a display, focus,
    # clipboard and Wine prefix): see cmake/wine-lane.sh.
    set_tests_properties(${entries} PROPERTIES RESOURCE_GROUPS desktops:1)
  endif()
endfunction()

# What every test program has: the tests' include folders and line tables.
function(_kov_test_target target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Line tables only for a test's own sources in the optimised builds: a
  # third less compile time and smaller objects to link, and a crash or
  # guarded-heap report still names file and line (the libraries keep -g).
  # -Og: a test's own code needs no more than debugging-grade optimisation
  # (the code under test is compiled as shipped, in its libraries), and that
  # halves the code generation of a test batch.
  target_compile_options(${target} PRIVATE $<$<AND:$<CONFIG:RelWithDebInfo>,$<COMPILE_LANGUAGE:CXX>>:-g1 -Og>)
  if(TARGET kov_test_pch AND NOT target STREQUAL "kov_test_pch")
    target_precompile_headers(${target} REUSE_FROM kov_test_pch)
  endif()
endfunction()

# At the end of a folder: each group's table of its programs and their source
# files, for tests/TestGroupMain.cpp. Rewritten only when it changes.
function(_kov_write_test_groups)
  get_property(groups DIRECTORY PROPERTY KOV_TEST_GROUPS)
  foreach(group IN LISTS groups)
    get_target_property(programs ${group} KOV_GROUP_PROGRAMS)
    foreach(program IN LISTS programs)
      get_target_property(deps ${program} MANUALLY_ADDED_DEPENDENCIES)
      list(REMOVE_ITEM deps ${group})
      if(deps)
        add_dependencies(${group} ${deps})
      endif()
    endforeach()
    set(text "// Generated by cmake/Kov.cmake: the programs linked into ${group}.\n")
    string(APPEND text "#include \"TestGroupMain.h\"\n\nconst KovGroupProgram kKovGroupPrograms[] = {\n")
    set(count 0)
    foreach(program IN LISTS programs)
      get_target_property(files ${group} KOV_GROUP_FILES_${program})
      string(APPEND text "    {\"${program}\", \"${files}\"},\n")
      math(EXPR count "${count} + 1")
    endforeach()
    string(APPEND text "};\nconst int kKovGroupProgramCount = ${count};\n")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${group}_programs.cpp)
    file(WRITE ${out}.new "${text}")
    configure_file(${out}.new ${out} COPYONLY)
  endforeach()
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
# builds (scripts/bench uses the optimised bench preset, without sanitizers;
# the host preset only compiles them).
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
  if(KOV_SANITIZE)
    # Only compiled in the sanitizer builds, so that they keep compiling in
    # CI: nobody times code under the sanitizers, and linking each costs more
    # than compiling it there. The bench preset builds the programs.
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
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
# random numbers, the font and print dialogs, the printers) link it in
# place of the plain name; elsewhere it is that plain name. The exports come
# from the toolchain's own import library. FILE names the library's file
# where it is not <dll>.dll (winspool.drv).
function(kov_delay_import dll)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE" "")
  if(NOT arg_FILE)
    set(arg_FILE ${dll}.dll)
  endif()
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
  file(WRITE ${dir}/${dll}.def "LIBRARY ${arg_FILE}\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${KOV_DLLTOOL} --input-def ${dir}/${dll}.def --dllname ${arg_FILE}
                          --output-delaylib ${dir}/lib${dll}_delay.a
                  # dlltool makes its temporary objects in the working folder:
                  # here, not in the checkout a build was started from.
                  WORKING_DIRECTORY ${dir}
                  COMMAND_ERROR_IS_FATAL ANY)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${dir}/lib${dll}_delay.a)
endfunction()
