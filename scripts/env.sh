# Sourced by scripts/run and scripts/test: installs what is missing, and sets
# up the Wine prefix and display that Kov.exe and the Windows tests run on.
# Everything it starts is ended by pid when the sourcing command exits.

KOV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KOV_BUILD_ROOT=${KOV_BUILD_ROOT:-$KOV_ROOT/build}
# Every checkout of the tree shares one compiler cache: paths are taken
# relative to the checkout and the working directory is left out of the hash.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$KOV_ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
# Without direct mode: its manifests find headers by path, and with several
# checkouts sharing the cache an object built against another checkout's
# headers was handed out (a Kov.exe linked from such objects crashed at
# start). The preprocessed text is the key instead.
export CCACHE_NODIRECT=1
# The test programs' precompiled headers: without these the cache refuses every
# compile that uses them. Safe here: no test header reads __DATE__ or
# __TIME__, and the precompiled text takes no macros from its includer.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
export WINEPREFIX=$KOV_BUILD_ROOT/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Every Wine program these scripts start, and so every process of the
# prefixes (they inherit it), starts through cmake/fixed-layout.sh: it says
# why.
wine() { "$KOV_ROOT/cmake/fixed-layout.sh" wine "$@"; }
wineboot() { "$KOV_ROOT/cmake/fixed-layout.sh" wineboot "$@"; }
winepath() { "$KOV_ROOT/cmake/fixed-layout.sh" winepath "$@"; }
KOV_STARTED_PIDS=()
KOV_LANE_SERVERS=()
KOV_USED_PREFIXES=()

kov_log() { printf '[kov] %s\n' "$*" >&2; }

# Debian packages the build and the tests need, each with a file that shows
# it is there; arguments add more such "package:file" pairs.
kov_ensure_packages() {
  local missing=() pair pkg probe
  for pair in "$@" \
      "g++-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-g++-posix" \
      "wine:/usr/bin/wine" \
      "wine64:/usr/lib/wine/wine64" \
      "xvfb:/usr/bin/Xvfb" \
      "cmake:/usr/bin/cmake" \
      "ninja-build:/usr/bin/ninja" \
      "googletest:/usr/src/googletest/CMakeLists.txt" \
      "libz-mingw-w64-dev:/usr/x86_64-w64-mingw32/lib/libz.a" \
      "fonts-liberation:/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf" \
      "fonts-wine:/usr/share/wine/fonts/marlett.ttf" \
      "ccache:/usr/bin/ccache" \
      "g++:/usr/bin/g++" \
      "python3:/usr/bin/python3" \
      "x11-utils:/usr/bin/xdpyinfo" \
      "libbenchmark-dev:/usr/include/benchmark/benchmark.h" \
      "srecord:/usr/bin/srec_cat" \
      "binutils:/usr/bin/objdump" \
      "gcc-mingw-w64-i686-posix:/usr/bin/i686-w64-mingw32-gcc-posix" \
      "clang:/usr/bin/clang++" \
      "libclang-rt-dev:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a" \
      "libyaml-dev:/usr/include/yaml.h" \
      "zlib1g-dev:/usr/include/zlib.h" \
      "dpkg-dev:/usr/bin/dpkg-source"; do
    pkg=${pair%%:*}
    probe=${pair#*:}
    [ -e "$probe" ] || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    kov_log "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
  fi
  kov_ensure_libyaml_source
}

# The cross build compiles libyaml from Debian's source package (there is no
# mingw-w64 package of it), unpacked once into $KOV_BUILD_ROOT/sources/libyaml.
kov_ensure_libyaml_source() {
  local dest=$KOV_BUILD_ROOT/sources/libyaml
  [ -f "$dest/src/api.c" ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! apt-get source --print-uris -qq libyaml >/dev/null 2>&1; then
    # A source line for the suite the machine runs, signed like its binaries.
    local suite uri
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    uri=$(grep -hoE 'https?://[^ ]*debian/?$' /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list 2>/dev/null | head -n 1)
    uri=${uri:-http://deb.debian.org/debian}
    kov_log "adding a deb-src line for $suite (libyaml's source package)"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" |
      $sudo tee /etc/apt/sources.list.d/kov-deb-src.list >/dev/null
    $sudo apt-get update -qq || return 1
  fi
  local work
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq libyaml >/dev/null 2>&1) || { rm -rf "$work"; kov_log "apt-get source libyaml failed"; return 1; }
  mkdir -p "$KOV_BUILD_ROOT/sources"
  rm -rf "$dest"
  mv "$work"/libyaml-*/ "$dest" && rm -rf "$work"
}

# Node.js and the reference compiler and runtime the structure view's
# differential test checks against, installed from the pinned lock file into
# $KOV_BUILD_ROOT/npm (kept: later runs only compare the lock file).
kov_ensure_node_packages() {
  kov_ensure_packages "nodejs:/usr/bin/node" "npm:/usr/bin/npm" || return 1
  local dir=$KOV_BUILD_ROOT/npm src=$KOV_ROOT/tests/structure/reference
  if cmp -s "$src/package-lock.json" "$dir/package-lock.json" && [ -d "$dir/node_modules/kaitai-struct" ]; then
    return 0
  fi
  mkdir -p "$dir"
  cp "$src/package.json" "$src/package-lock.json" "$dir/"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || { kov_log "npm ci failed"; return 1; }
}

# Every shell that prepared a prefix leaves a file named after its pid in
# it while it lives (kov_prefix_shared).
kov_mark_prefix_user() {
  mkdir -p "$WINEPREFIX/.kov-users" 2>/dev/null && : >"$WINEPREFIX/.kov-users/$$" &&
    KOV_USED_PREFIXES+=("$WINEPREFIX")
}

# True when another living shell uses the prefix $1.
kov_prefix_shared() {
  local f
  for f in "$1"/.kov-users/[0-9]*; do
    [ -e "$f" ] && [ "${f##*/}" != "$$" ] && kill -0 "${f##*/}" 2>/dev/null && return 0
  done
  return 1
}

kov_cleanup() {
  local pid prefix own
  # Only a wineserver this shell started is ended: another one serves a Kov
  # the user is working in (scripts/run), and ending it loses their edits.
  # Nor while another shell still uses the prefix: every Wine process there
  # would end with exit code 0, a test program in its middle as if it had
  # passed (tree_frame_tests did so beside other programs). The last shell
  # to leave ends it then.
  if command -v wineserver >/dev/null; then
    for prefix in "${KOV_USED_PREFIXES[@]}"; do
      rm -f "$prefix/.kov-users/$$"
      own=0
      [ "$prefix" = "$WINEPREFIX" ] && [ "${KOV_OWN_WINESERVER:-0}" = 1 ] && own=1
      [[ " ${KOV_LANE_SERVERS[*]} " == *" $prefix "* ]] && own=1
      [ -e "$prefix/.kov-users/server" ] && own=1
      [ $own = 1 ] || continue
      if kov_prefix_shared "$prefix"; then
        : >"$prefix/.kov-users/server"
      else
        rm -f "$prefix/.kov-users/server"
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
      fi
    done
  fi
  for pid in "${KOV_STARTED_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${KOV_STARTED_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap kov_cleanup EXIT

# A private Xvfb when there is no display.
kov_ensure_display() {
  # $1: screen size of a private display (default 1280x1024).
  local screen=${1:-1280x1024}
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  # Two runs starting together can pick the same free number: the one whose
  # Xvfb lost the lock moves on to the next number.
  local n pid i
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      # The lock file names the server that owns the number.
      if [ "$( { tr -d ' \n' < "/tmp/.X$n-lock"; } 2>/dev/null)" = "$pid" ] &&
         DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        kov_log "no display: started a private Xvfb on :$n"
        KOV_STARTED_PIDS+=("$pid")
        export DISPLAY=":$n"
        # Exported: scripts started from here (the package check) must set
        # up Wine for the same display.
        export KOV_PRIVATE_DISPLAY=1
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
  done
  kov_log "Xvfb did not start"
  return 1
}

# The living wineserver processes of our prefix: their working directory is
# named after the prefix's device and inode (a `wineserver -k` or `-w` that
# waits for the server is one too).
kov_wineserver_pids() {
  local id p
  id=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null)) || return 0
  for p in $(pgrep -x wineserver64; pgrep -x wineserver); do
    [[ "$(readlink "/proc/$p/cwd" 2>/dev/null)" == */"$id" ]] && echo "$p"
  done
  return 0
}

# True when process $1 listens on a Unix socket (a server's master socket:
# one that is ending has closed it, and takes no new program).
kov_pid_listens() {
  local f link inodes=" "
  for f in /proc/"$1"/fd/*; do
    link=$(readlink "$f" 2>/dev/null) || continue
    [[ $link == socket:\[*\] ]] && link=${link#socket:[} && inodes+="${link%]} "
  done
  [ "$inodes" != " " ] || return 1
  # /proc/net/unix: the flags (4th column, 8 hex digits) of a listening
  # socket hold __SO_ACCEPTCON (0x10000, the 4th digit's low bit); the 7th
  # column is the inode.
  awk -v inodes="$inodes" 'index(inodes, " " $7 " ") && substr($4, 4, 1) ~ /[13579bdfBDF]/ { found = 1 }
    END { exit !found }' /proc/net/unix
}

# True when a wineserver serves our prefix and takes programs.
kov_wineserver_running() {
  local p
  for p in $(kov_wineserver_pids); do
    kov_pid_listens "$p" && return 0
  done
  return 1
}

# Waits until no wineserver of our prefix is ending: one that closed its
# socket and waits out its persistence, or exits. Taken for running, it
# made us start no server of our own; the programs of the next step then
# started one, and Wine's helpers with it, inside ctest, where they held a
# test's output pipe and ctest never ended. Bounded: false after a minute.
kov_wait_ending_wineserver() {
  local i pids
  for i in $(seq 1 600); do
    pids=$(kov_wineserver_pids)
    [ -z "$pids" ] && return 0
    kov_wineserver_running && return 0
    [ "$i" = 1 ] && kov_log "waiting for the ending wineserver of $WINEPREFIX (pid $(echo $pids)) to exit"
    sleep 0.1
  done
  kov_log "the wineserver of $WINEPREFIX (pid $(echo $pids)) did not end in 60 s"
  return 1
}

# Creates the prefix once, then starts a persistent wineserver and runs one
# program, so that Wine's helper processes exist before ctest starts (started
# from inside ctest they keep its output pipe open and it hangs).
kov_prepare_wine() {
  mkdir -p "$KOV_BUILD_ROOT"
  kov_wait_ending_wineserver || return 1
  kov_wineserver_running || KOV_OWN_WINESERVER=1
  if [ ! -f "$WINEPREFIX/.kov-ready-2" ]; then
    kov_log "creating the Wine prefix in $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.kov-ready-2"
  fi
  # Caption buttons (a maximised document's, in the menu bar) are drawn in
  # Marlett, which Wine here does not find among its own fonts: without it
  # they show the letters "0", "2" and "r".
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/" 2>/dev/null || true
  kov_wine_window_mode
  kov_mark_prefix_user
  # A server that began to end after the check above (a `wineserver -k`
  # elsewhere) is waited for once more: what serves afterwards must be a
  # server that stays.
  local attempt
  for attempt in 1 2; do
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 || true
    if kov_wineserver_running; then
      [ "${KOV_OWN_WINESERVER:-0}" = 1 ] && kov_keep_wine_desktop
      return 0
    fi
    kov_wait_ending_wineserver || return 1
    kov_wineserver_running || KOV_OWN_WINESERVER=1
  done
  kov_log "no wineserver serves $WINEPREFIX"
  return 1
}

# Wine closes a desktop a second after its last program ends, and the next
# program's first window starts it again (explorer.exe) and gives it 10 s:
# on a busy machine that start can take longer, and every window of that
# program then fails ("Class does not exist"). A console program waiting on
# a pipe nobody writes keeps the desktop of the prefix open while the server
# lives; the server's end ends it too. A first window makes the desktop now,
# before any test waits for it.
kov_keep_wine_desktop() {
  local pipe=$WINEPREFIX/.kov-desktop-keeper
  [ -p "$pipe" ] || { rm -f "$pipe"; mkfifo "$pipe"; } || return 0
  wine cmd /c pause <>"$pipe" >/dev/null 2>&1 &
  KOV_STARTED_PIDS+=("$!")
  wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 || true
}

# On our private Xvfb there is no window manager: Wine then draws captions
# and borders itself and manages its windows alone (otherwise it waits for a
# window manager on every show and hide). On a real desktop the window
# manager does both.
kov_wine_window_mode() {
  local mode=desktop key='HKCU\Software\Wine\X11 Driver'
  [ "${KOV_PRIVATE_DISPLAY:-0}" = 1 ] && mode=headless
  [ "$(cat "$WINEPREFIX/.kov-window-mode" 2>/dev/null)" = "$mode" ] && return 0
  if [ "$mode" = headless ]; then
    wine reg add "$key" /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    wine reg add "$key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  else
    wine reg delete "$key" /v Decorated /f >/dev/null 2>&1
    wine reg delete "$key" /v Managed /f >/dev/null 2>&1
  fi
  wineserver -w
  echo "$mode" > "$WINEPREFIX/.kov-window-mode"
}

# Windows tests run in lanes, each with its own display, Wine prefix and
# wineserver (ctest -j N with the resource file of kov_wine_lanes_spec; the
# test launcher, cmake/wine-lane.sh, puts a test on the lane ctest gave it).
# Lane 0 is the display and prefix set up above; this sets up lane $1 (1 and
# up): a private Xvfb, and a copy of lane 0's prefix (creating one takes a
# minute or two), with its own persistent wineserver.
kov_prepare_wine_lane() {
  local n=$1 rc=0
  local display=${DISPLAY:-} prefix=$WINEPREFIX private=${KOV_PRIVATE_DISPLAY:-0} own=${KOV_OWN_WINESERVER:-0}
  export KOV_LANE0_DISPLAY=$display KOV_LANE0_WINEPREFIX=$prefix
  unset DISPLAY
  export WINEPREFIX=$KOV_BUILD_ROOT/wineprefix-lane$n
  # An ending server of the lane would take the copy for its own prefix.
  if ! kov_wait_ending_wineserver; then
    rc=1
  elif [ ! -f "$WINEPREFIX/.kov-ready-2" ] && [ -f "$prefix/.kov-ready-2" ] && ! kov_wineserver_running; then
    rm -rf "$WINEPREFIX"
    cp -a "$prefix" "$WINEPREFIX"
    rm -rf "$WINEPREFIX/.kov-users"
  fi
  KOV_OWN_WINESERVER=0
  if [ $rc = 0 ] && kov_ensure_display && kov_prepare_wine; then
    export "KOV_LANE${n}_DISPLAY=$DISPLAY" "KOV_LANE${n}_WINEPREFIX=$WINEPREFIX"
  else
    rc=1
  fi
  [ "$KOV_OWN_WINESERVER" = 1 ] && KOV_LANE_SERVERS+=("$WINEPREFIX")
  export DISPLAY=$display WINEPREFIX=$prefix KOV_PRIVATE_DISPLAY=$private
  KOV_OWN_WINESERVER=$own
  return $rc
}

# ctest's resource file for $1 lanes (ctest --resource-spec-file).
kov_wine_lanes_spec() {
  local n=$1 i sep=""
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": ['
  for ((i = 0; i < n; i++)); do
    printf '%s{"id": "%d", "slots": 1}' "$sep" "$i"
    sep=", "
  done
  printf ']}]}\n'
}
