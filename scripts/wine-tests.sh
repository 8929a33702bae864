# Sourced after env.sh by scripts/test and scripts/stress: the Windows test
# stage, set up and run one way for both.

# Lanes of their own: Wine processes sharing one X display have shown
# sporadic BadWindow errors when several run at once. The tests often wait
# on windows and messages, so three lanes finish sooner even on two cores
# (566 s there, with the long programs in shards; 766 s with two lanes
# before the shards).
KOV_WINE_LANE_COUNT=${KOV_WINE_LANES:-3}

kov_run_step() {
  shift
  "$@"
}

# The display, the Wine prefix and every further lane, and ctest's resource
# file for them. Each step runs as `"$@" LABEL COMMAND...` in this shell
# (scripts/test passes its timer); without arguments, as it is.
kov_prepare_windows_tests() {
  local lane
  [ $# -gt 0 ] || set -- kov_run_step
  "$@" "display" kov_ensure_display || return 1
  "$@" "wine prefix" kov_prepare_wine || return 1
  for ((lane = 1; lane < KOV_WINE_LANE_COUNT; lane++)); do
    "$@" "wine lane $lane" kov_prepare_wine_lane "$lane" || return 1
  done
  export KOV_LANE0_DISPLAY=$DISPLAY KOV_LANE0_WINEPREFIX=$WINEPREFIX
  kov_wine_lanes_spec "$KOV_WINE_LANE_COUNT" > "$KOV_BUILD_ROOT/wine-lanes.json"
}

# Every Windows program once, its blocks guarded: a use after free, a write
# past the end or a bad free stops the program with the stacks of the
# access, the free and the allocation, and a new block reads as 0xcd..., so
# a member nobody set does not pass for the zero a plain heap's new pages
# often give (src/rtl/WinGuardedHeap.h says what is found and when). The
# guarded heap costs these programs a few per cent, where a second, plain
# run of them all cost as much again as the first; the guarded heap's own
# program also runs plain. Arguments go to ctest (scripts/stress: a filter,
# a random order, the logs).
kov_windows_tests() {
  env KOV_GUARDED_HEAP=1 \
    ctest --test-dir "$KOV_BUILD_ROOT/win64" --output-on-failure -j "$KOV_WINE_LANE_COUNT" \
    --resource-spec-file "$KOV_BUILD_ROOT/wine-lanes.json" "$@"
}
