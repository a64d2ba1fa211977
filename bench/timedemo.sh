#!/usr/bin/env bash
# The whole-program benchmark: vell --timedemo of the 20,000-step marathon demo, then in the same X
# server its floor, present_floor_bench, presenting as many 800x600 frames bare; repeated, with
# the medians and their ratio. Run under an X server of the game's size:
#   tests/support/with_xvfb.sh 800x600x24 bench/timedemo.sh [BUILD_DIR [REPEATS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
repeats=${2:-3}
demo=$root/tests/replay/marathon.demo
[ -n "${DISPLAY:-}" ] || { echo "timedemo.sh: no DISPLAY; run it under tests/support/with_xvfb.sh" >&2; exit 1; }

# The game from a copy of its folder; its sound is mixed as in play and dropped.
work=$(mktemp -d /tmp/vell-timedemo.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/home"
cp -r "$build/dist/vell" "$build/dist/vellres" "$work/game/"
printf 'pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }\n' >"$work/home/.asoundrc"

game_ms=() floor_ms=()
for ((i = 1; i <= repeats; i++)); do
  line=$(cd "$work/game" && HOME="$work/home" ./vell --timedemo "$demo" 2>/dev/null)
  echo "vell --timedemo marathon.demo: $line"
  frames=$(awk '{print $3}' <<<"$line")
  game_ms+=("$(awk '{print $10}' <<<"$line")")
  floor=$("$build/bench/present_floor_bench" "$frames" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys; b = json.load(sys.stdin)["benchmarks"][0]
print("%.4f %.1f" % (b["real_time"], b["frames/s"]))')
  echo "floor, $frames bare frames: ${floor% *} ms/frame, ${floor#* } frames/s"
  floor_ms+=("${floor% *}")
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
game=$(median "${game_ms[@]}")
floor=$(median "${floor_ms[@]}")
awk -v g="$game" -v f="$floor" -v n="$repeats" 'BEGIN {
  printf "medians of %d: game %.3f ms/frame (%.0f frames/s), floor %.3f ms/frame (%.0f frames/s), game / floor %.2f\n",
    n, g, 1000 / g, f, 1000 / f, g / f }'
