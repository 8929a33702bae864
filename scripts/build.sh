# Sourced: configure and build one preset into $KOV_BUILD_ROOT/<preset>.
# Configuring every time is cheap and picks up folders added since.
# KOV_JOBS limits the parallel compile jobs (default: all cores);
# KOV_CONFIGURE_ARGS adds cache settings (scripts/test: the unity build and
# warnings as errors on).
kov_build() {
  local preset=$1 dir=$KOV_BUILD_ROOT/$1
  # shellcheck disable=SC2086
  cmake --preset "$preset" -S "$KOV_ROOT" -B "$dir" ${KOV_CONFIGURE_ARGS:-} >/dev/null || return 1
  cmake --build "$dir" -j "${KOV_JOBS:-$(nproc)}"
}

# The fuzz targets alone (the fuzz preset configures the portable tests too,
# built with clang; `cmake --build build/fuzz` builds those as well).
kov_build_fuzz() {
  local dir=$KOV_BUILD_ROOT/fuzz
  # shellcheck disable=SC2086
  cmake --preset fuzz -S "$KOV_ROOT" -B "$dir" ${KOV_CONFIGURE_ARGS:-} >/dev/null || return 1
  cmake --build "$dir" -j "${KOV_JOBS:-$(nproc)}" --target kov_fuzz
}

# Builds the planted warning (cmake/PlantedWarning.cpp) in the configured
# build folder of a preset: fine when the compiler stopped on it as an error.
kov_check_warnings_fail() {
  local dir=$KOV_BUILD_ROOT/$1 out
  if out=$(cmake --build "$dir" --target kov_planted_warning 2>&1); then
    echo "a planted warning did not fail the $1 build (KOV_WARNINGS_AS_ERRORS off?)" >&2
    return 1
  fi
  if ! grep -q -- "-Werror=unused-variable" <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "the planted warning's build in $1 failed, but not on the warning" >&2
    return 1
  fi
  echo "a planted warning fails the $1 build"
}
