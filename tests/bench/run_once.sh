#!/usr/bin/env bash
# Runs every benchmark of a benchmark program once, briefly, and fails when one of them could not
# run (a scene that is not the one it is meant to measure, a start-up that failed): the benchmarks
# keep working between the times they are measured. Nothing here looks at a time.
# usage: run_once.sh BENCHMARK_PROGRAM (under an X server of the size the program needs)
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" --benchmark_min_time=0.001 --benchmark_format=console >"$out" 2>&1
status=$?
ran=$(grep -cE '^[A-Za-z0-9_/:]+ +[0-9.]+ [mun]?s ' "$out")
if [ "$status" -ne 0 ] || grep -q 'ERROR OCCURRED' "$out" || [ "$ran" -eq 0 ]; then
  echo "FAIL: $(basename "$1") ended with status $status after $ran benchmarks:"
  grep -v '^ALSA lib' "$out" | tail -20
  exit 1
fi
echo "ok: $(basename "$1") ran $ran benchmarks"
