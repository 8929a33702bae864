# Sourced: configure and build one preset into $KOV_BUILD_ROOT/<preset>.
# Configuring every time is cheap and picks up folders added since.
# KOV_JOBS limits the parallel compile jobs (default: all cores);
# KOV_CONFIGURE_ARGS adds cache settings (scripts/test: the unity build on).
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
