# Sourced: configure (once) and build one preset into $KOV_BUILD_ROOT/<preset>.
kov_build() {
  local preset=$1 dir=$KOV_BUILD_ROOT/$1
  if [ ! -f "$dir/build.ninja" ]; then
    cmake --preset "$preset" -S "$KOV_ROOT" -B "$dir" >/dev/null || return 1
  fi
  cmake --build "$dir" -j "$(nproc)"
}
