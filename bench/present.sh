#!/usr/bin/env bash
# The present's benchmark at every screen of the table, each under an X server of its own size,
# summed up as one Markdown table: bench/present.sh [BUILD_DIR [REPETITIONS [SIZE...]]] (build/,
# 5 and the table's seven screens by default). The game's frame and CPU in play beside their
# floors in the same run, the repetitions interleaved so that the machine's load hits both; each
# figure the median of the repetitions with their least and greatest, each ratio taken within one
# repetition.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
repetitions=${2:-5}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(800x600 1024x768 1366x768 1280x1024 1920x1080 2560x1440 3840x2160)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "| screen | picture | frame ms | changed-rectangle floor ms | frame/floor | library floor ms | game+X CPU % in play | with the floor's present | ratio |"
echo "|---|---|---|---|---|---|---|---|---|"
for size in "${sizes[@]}"; do
  (cd "$build/dist" && "$root/tests/support/with_xvfb.sh" "${size}x24" "$build/bench/present_bench" \
    --benchmark_format=json --benchmark_min_time=0.5 --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true >"$out/$size.json" 2>"$out/$size.log") ||
    { echo "present.sh: the benchmark failed at $size:" >&2; tail -5 "$out/$size.log" >&2; exit 1; }
  python3 - "$out/$size.json" "$size" <<'PY'
import json, statistics, sys
runs = {}
label = ""
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    runs.setdefault(b["run_name"].split("/")[0], []).append(b)
    if b["run_name"].startswith("BM_frame"):
        label = b.get("label", "").split(" of ")[0]
def values(name, field):
    return [r[field] for r in runs[name]]
# Each figure as median (min-max) of the repetitions; a ratio over the pairs of one repetition.
def spread(v, form):
    return (form + " (" + form + "-" + form + ")") % (statistics.median(v), min(v), max(v))
def ratios(a, b):
    return [x / y for x, y in zip(a, b)]
frame, floor = values("BM_frame", "real_time"), values("BM_floor_changed", "real_time")
library = values("BM_floor_library", "real_time")
play, peer = values("BM_play_paced", "both %"), values("BM_floor_paced", "both %")
print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
    sys.argv[2], label, spread(frame, "%.3f"), spread(floor, "%.3f"),
    spread(ratios(frame, floor), "%.2f"), spread(library, "%.2f"), spread(play, "%.1f"),
    spread(peer, "%.1f"), spread(ratios(play, peer), "%.2f")))
PY
done
