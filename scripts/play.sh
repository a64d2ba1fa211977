#!/usr/bin/env bash
# For players: checks for a display, installs what building and running need, builds the two
# programs and their data (no tests, no benchmarks) and starts the game in its folder. Arguments
# go to the game (e.g. --windowed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

# Without a display the game cannot show anything: say so before installing or building.
if [ -z "${DISPLAY:-}" ]; then
  echo "vell needs an X display: run it from a desktop session (DISPLAY is not set)." >&2
  exit 1
fi
display=${DISPLAY#*:}
display=${display%%.*}
if [ "${DISPLAY%%:*}" = "" ] && [ -n "$display" ] && [ ! -S "/tmp/.X11-unix/X$display" ]; then
  echo "vell needs an X display: no X server listens on $DISPLAY." >&2
  exit 1
fi

"$root/scripts/bootstrap.sh" build
# A build folder of its own keeps its choice (a developer's, with tests); a new one leaves them out.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DBUILD_TESTING=OFF)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${tests[@]}" >/dev/null
cmake --build "$build" --target game_folder -j"$(nproc)"
cd "$build/dist"
exec ./vell "$@"
