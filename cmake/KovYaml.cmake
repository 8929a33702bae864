# libyaml, the YAML parser behind the structure view's descriptions.
# Natively: Debian's libyaml-dev. Cross: compiled here from Debian's source
# package, which scripts/env.sh unpacks into $KOV_BUILD_ROOT/sources/libyaml
# (there is no mingw-w64 package of it).
if(TARGET kov_yaml)
  return()
endif()
if(KOV_WINDOWS)
  set(KOV_LIBYAML_SOURCE_DIR ${CMAKE_BINARY_DIR}/../sources/libyaml CACHE PATH "libyaml's unpacked source package")
  file(GLOB kov_yaml_sources ${KOV_LIBYAML_SOURCE_DIR}/src/*.c)
  if(NOT kov_yaml_sources)
    message(FATAL_ERROR "libyaml's sources are not in ${KOV_LIBYAML_SOURCE_DIR}: "
                        "source scripts/env.sh and run kov_ensure_packages (apt-get source libyaml)")
  endif()
  file(STRINGS ${KOV_LIBYAML_SOURCE_DIR}/CMakeLists.txt kov_yaml_version REGEX "^set \\(YAML_VERSION_(MAJOR|MINOR|PATCH) ")
  set(kov_yaml_defs)
  foreach(line IN LISTS kov_yaml_version)
    string(REGEX REPLACE "^set \\((YAML_VERSION_[A-Z]+) ([0-9]+)\\).*" "\\1=\\2" def "${line}")
    list(APPEND kov_yaml_defs ${def})
    string(REGEX REPLACE ".*=" "" part "${def}")
    list(APPEND kov_yaml_parts ${part})
  endforeach()
  list(JOIN kov_yaml_parts "." kov_yaml_string)
  add_library(kov_yaml STATIC ${kov_yaml_sources})
  set_target_properties(kov_yaml PROPERTIES UNITY_BUILD OFF C_STANDARD 99)
  target_compile_definitions(kov_yaml PUBLIC YAML_DECLARE_STATIC
                             PRIVATE ${kov_yaml_defs} YAML_VERSION_STRING="${kov_yaml_string}")
  # Debian's sources, built without warnings: they are not ours to fix, so
  # they stay out of the build's warnings and out of KOV_WARNINGS_AS_ERRORS.
  target_compile_options(kov_yaml PRIVATE -w)
  target_include_directories(kov_yaml SYSTEM PUBLIC ${KOV_LIBYAML_SOURCE_DIR}/include)
else()
  find_path(KOV_YAML_INCLUDE yaml.h REQUIRED)
  find_library(KOV_YAML_LIBRARY yaml REQUIRED)
  add_library(kov_yaml INTERFACE)
  target_include_directories(kov_yaml SYSTEM INTERFACE ${KOV_YAML_INCLUDE})
  target_link_libraries(kov_yaml INTERFACE ${KOV_YAML_LIBRARY})
endif()
