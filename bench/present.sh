#!/usr/bin/env bash
# The present's benchmark at every screen of the table, each under an X server of its own size,
# summed up as one Markdown table: bench/present.sh [BUILD_DIR] (build/ by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "| screen | picture | frame ms | floor ms | frame/floor | game+X CPU in play | today's 800x600 | ratio |"
# The frame makes again only the rows that changed; the floor scales and copies every row.
echo "|---|---|---|---|---|---|---|---|"
for size in 1024x768 1366x768 1920x1080 2560x1440 3840x2160 1280x1024; do
  (cd "$build/dist" && "$root/tests/support/with_xvfb.sh" "${size}x24" "$build/bench/present_bench" \
    --benchmark_format=json --benchmark_min_time=1 >"$out/$size.json" 2>/dev/null)
  python3 - "$out/$size.json" "$size" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
frame, floor = runs["BM_frame"], runs["BM_floor"]
play, today = runs["BM_play_paced"], runs["BM_today_paced"]
print("| %s | %s | %.2f | %.2f | %.2f | %.0f%% | %.0f%% | %.1f |" % (
    sys.argv[2], frame.get("label", "").split(" of ")[0], frame["real_time"], floor["real_time"],
    frame["real_time"] / floor["real_time"], play["both %"], today["both %"],
    play["both %"] / today["both %"]))
PY
done
