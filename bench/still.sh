#!/usr/bin/env bash
# Still screens against a program that only waits: the game's title and a paused game, and the
# setup's main menu at rest, each beside bench/wait_peer.cpp opening the same window, side by side
# on two X servers of the same size at once, so that the machine's load hits both. The CPU of each
# program and of its X server over the same windows of time: the median of the windows with the
# least and the greatest, and the ratio taken within each window.
#   bench/still.sh [BUILD_DIR [WINDOWS [SECONDS [SIZE...]]]]   (3 windows of 5 s at 800x600,
#   1920x1080, 2560x1440 and 3840x2160 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
windows=${2:-3}
seconds=${3:-5}
shift $(($# < 3 ? $# : 3))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(800x600 1920x1080 2560x1440 3840x2160)

# Under two servers: the program's display is PROGRAM_DISPLAY, the peer's DISPLAY.
if [ -z "${PROGRAM_DISPLAY:-}" ]; then
  echo "| screen | still screen | program + X CPU % | waiting peer + X CPU % | ratio |"
  echo "|---|---|---|---|---|"
  for size in "${sizes[@]}"; do
    "$root/tests/support/with_xvfb.sh" "${size}x24" bash -c \
      'PROGRAM_DISPLAY=$DISPLAY exec "$0" "$@"' "$root/tests/support/with_xvfb.sh" "${size}x24" \
      "$0" "$build" "$windows" "$seconds" "$size"
  done
  exit 0
fi
size=${sizes[0]}

work=$(mktemp -d /tmp/vell-still.XXXXXX)
pids=()
# Stops each process given: asked first, then (bounded) made to.
stop() {
  local p i
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  for p in "$@"; do
    for i in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
}
trap 'stop "${pids[@]}"; rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/home"
cp -r "$build/dist/vell" "$build/dist/setup" "$build/dist/vellres" "$build/dist/keyboard.dat" \
  "$build/dist/language.dat" "$work/game/"
# No sound for either program: the peer makes none, and the question is the screen's cost.
printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$work/game/allegro.cfg"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state

server_of() { tr -d ' \n' <"/tmp/.X${1#:}-lock"; }
# CPU nanoseconds used so far by every thread of each process given.
cpu_ns() {
  local total=0 p t
  for p in "$@"; do
    for t in /proc/"$p"/task/*/schedstat; do
      read -r run _ <"$t" && total=$((total + run))
    done
  done
  echo "$total"
}
# The X server's picture, as a checksum.
picture() { DISPLAY=$PROGRAM_DISPLAY xwd -root -silent | md5sum | cut -d' ' -f1; }
# Waits (bounded) until the program's screen holds still for a second.
settle() {
  local last now i
  last=$(picture)
  for i in $(seq 1 120); do
    sleep 1
    now=$(picture)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  echo "still.sh: the screen never held still" >&2
  return 1
}
press() { DISPLAY=$PROGRAM_DISPLAY xdotool keydown "$1" sleep 0.1 keyup "$1"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# spread DIGITS VALUE...: the median with the least and the greatest, "m (min-max)".
spread() {
  local digits=$1 m
  shift
  m=$(median "$@")
  printf '%s\n' "$@" | sort -g | awk -v m="$m" -v d="$digits" \
    '{v[NR] = $1} END {printf "%.*f (%.*f-%.*f)", d, m, d, v[1], d, v[NR]}'
}

# measure NAME PROGRAM_PID PEER_PID: the windows side by side, one table row.
measure() {
  local name=$1 a=$2 b=$3 xa xb i a0 b0 a1 b1 ra=() rb=()
  xa=$(server_of "$PROGRAM_DISPLAY")
  xb=$(server_of "$DISPLAY")
  for ((i = 0; i < windows; i++)); do
    a0=$(cpu_ns "$a" "$xa")
    b0=$(cpu_ns "$b" "$xb")
    sleep "$seconds"
    a1=$(cpu_ns "$a" "$xa")
    b1=$(cpu_ns "$b" "$xb")
    ra+=("$(awk -v d=$((a1 - a0)) -v s="$seconds" 'BEGIN {printf "%.3f", d / s / 1e7}')")
    rb+=("$(awk -v d=$((b1 - b0)) -v s="$seconds" 'BEGIN {printf "%.3f", d / s / 1e7}')")
  done
  local rr=()
  for ((i = 0; i < windows; i++)); do
    rr+=("$(awk -v a="${ra[i]}" -v b="${rb[i]}" 'BEGIN {printf "%.3f", b > 0 ? a / b : 0}')")
  done
  printf '| %s | %s | %s | %s | %s |\n' "$size" "$name" "$(spread 2 "${ra[@]}")" \
    "$(spread 2 "${rb[@]}")" "$(spread 2 "${rr[@]}")"
}

cd "$work/game"
DISPLAY=$PROGRAM_DISPLAY ./vell >/dev/null 2>&1 &
pids+=($!)
game=$!
"$build/bench/wait_peer" game sleep 100000 >/dev/null 2>&1 &
pids+=($!)
peer=$!
# The intro's three screens, each ended by a key, then the title.
sleep 1
for _ in 1 2 3 4; do press space; sleep 0.5; done
settle
measure "game title" "$game" "$peer"
press p
sleep 0.5
press Pause
settle
measure "game paused" "$game" "$peer"
stop "$game" "$peer"

DISPLAY=$PROGRAM_DISPLAY ./setup >/dev/null 2>&1 &
pids+=($!)
setup=$!
"$build/bench/wait_peer" setup sleep 100000 >/dev/null 2>&1 &
pids+=($!)
peer=$!
settle
measure "setup main menu" "$setup" "$peer"
stop "$setup" "$peer"
