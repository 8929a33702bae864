#!/bin/sh
# Launcher of the win64 build's tests (its CROSSCOMPILING_EMULATOR):
#   wine-lane.sh LOCKFILE WINE PROGRAM [ARGS...]
# Run by ctest with the resource file of scripts/env.sh's kov_wine_lanes_spec,
# a test gets a lane ("desktops" id N) and runs on that lane's display and
# Wine prefix (KOV_LANE<N>_DISPLAY, KOV_LANE<N>_WINEPREFIX). Without one, the
# tests share the one display, focus and clipboard: one at a time.
lock=$1
wine=$2
shift 2
# Every Wine program starts through fixed-layout.sh (it says why).
layout=$(dirname "$0")/fixed-layout.sh
group=${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}
if [ -n "$group" ]; then
  id=${group#id:}
  id=${id%%,*}
  eval "display=\${KOV_LANE${id}_DISPLAY:-} prefix=\${KOV_LANE${id}_WINEPREFIX:-}"
  [ -n "$display" ] && export DISPLAY="$display"
  [ -n "$prefix" ] && export WINEPREFIX="$prefix"
  exec "$layout" "$wine" "$@"
fi
exec flock "$lock" "$layout" "$wine" "$@"
