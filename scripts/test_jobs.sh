#!/usr/bin/env bash
# Prints how many tests ctest runs at once: twice the cores, up to eight, and never fewer than the
# cores. Most end-to-end tests spend their time waiting on the programs' own timings (intros,
# fades, settle waits, exit bounds), so on a small machine a core would idle under a single one.
cores=$(nproc)
jobs=$((2 * cores))
[ "$jobs" -gt 8 ] && jobs=8
[ "$jobs" -lt "$cores" ] && jobs=$cores
echo "$jobs"
