#!/usr/bin/env bash
# Runs the end-to-end tests again and again on a loaded machine and counts every failure, to find
# tests (or code) that fail only at times.
# usage: flake_hunt.sh [--cores LIST] [--rounds N] [--load N] [--jobs N] [PATTERN]
#   --cores LIST  the CPUs to run on, as taskset takes them (default 0,1: two cores; "all" for every
#                 core of the machine)
#   --rounds N    how many times in a row each test runs (default 20)
#   --load N      busy processes beside the tests on the same cores (default one per core; 0 for
#                 none), a machine busy with other work
#   --jobs N      tests run at once (default scripts/test_jobs.sh's count for the cores)
#   PATTERN       a ctest -R pattern among the end-to-end tests (default all of them)
# Expects the build in build/ (./scripts/build.sh -DBUILD_TESTING=ON). The output of every failed
# run is kept in build/flake_hunt/ROUND/; the last lines count the runs and failures of each test
# that failed. Exit status 1 when any run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=0,1 rounds=20 load="" jobs="" pattern=.
while [ $# -gt 0 ]; do
  case $1 in
  --cores) cores=$2; shift 2 ;;
  --rounds) rounds=$2; shift 2 ;;
  --load) load=$2; shift 2 ;;
  --jobs) jobs=$2; shift 2 ;;
  -*) echo "usage: flake_hunt.sh [--cores LIST] [--rounds N] [--load N] [--jobs N] [PATTERN]" >&2; exit 2 ;;
  *) pattern=$1; shift ;;
  esac
done
[ "$cores" = all ] && cores=0-$(($(nproc --all) - 1))
count=$(taskset -c "$cores" nproc)
load=${load:-$count}
jobs=${jobs:-$(taskset -c "$cores" "$root/scripts/test_jobs.sh")}
build=$root/build
[ -f "$build/CTestTestfile.cmake" ] || { echo "no build with tests in $build" >&2; exit 1; }
out=$build/flake_hunt
rm -rf "$out"
mkdir -p "$out"

busy=()
stop_load() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null; }
trap stop_load EXIT
for _ in $(seq "$load"); do
  taskset -c "$cores" sh -c 'while :; do :; done' &
  busy+=($!)
done

echo "flake hunt: end-to-end tests matching '$pattern', $rounds rounds on CPUs $cores ($count cores)," \
  "$jobs at once, $load busy processes beside them"
for round in $(seq "$rounds"); do
  mkdir -p "$out/$round"
  (cd "$build" && taskset -c "$cores" ctest -L end-to-end -R "$pattern" -j"$jobs" --timeout 900 \
    --output-on-failure --output-log "$out/$round/ctest.log" >/dev/null 2>&1) || true
  # Each test's result line: "N/M Test #K: NAME ....   Passed   1.23 sec", or ***Failed,
  # ***Timeout, ***Skipped and so on.
  grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$out/$round/ctest.log" |
    sed -E 's/.*Test +#[0-9]+: ([^ ]+) \.* *(\*\*\*)?([A-Za-z]+).*/\1 \3/' \
      >"$out/$round/results"
  failed=$(grep -vcE ' (Passed|Skipped)$' "$out/$round/results" || true)
  echo "round $round: $(wc -l <"$out/$round/results") tests, $failed failed" \
    "$(grep -vE ' (Passed|Skipped)$' "$out/$round/results" | cut -d' ' -f1 | tr '\n' ' ')"
  [ "$failed" -gt 0 ] || rm -f "$out/$round/ctest.log"
done

# Runs and failures of every test that failed at least once.
cat "$out"/*/results | awk '{ runs[$1]++; if ($2 != "Passed" && $2 != "Skipped") bad[$1]++ }
  END { total = 0; for (t in runs) { total += runs[t]; if (t in bad) printf "%s: %d of %d runs failed\n", t, bad[t], runs[t] }
        n = 0; for (t in bad) n += bad[t]; printf "flake hunt: %d runs, %d failed\n", total, n; exit n > 0 }'
