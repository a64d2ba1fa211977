#!/usr/bin/env bash
# Makes the setup's datafile twice from scratch and compares both with the build's: same bytes each time.
# usage: determinism.sh pack-script generator unifont.hex build-output-folder dat dat2c
set -euo pipefail
pack=$1 generator=$2 unifont=$3 built=$4 dat=$5 dat2c=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in one two; do
  "$pack" "$generator" "$unifont" "$work/$run" "$dat" "$dat2c"
done
status=0
# setup_data.dat is left out: dat fills the palette's pad bytes from uninitialised memory, and dat2c
# does not carry them into the source.
for f in setup_data.c background.bmp font_ascii.bmp font_latin1.bmp test_tune.mid \
         test_chime.wav; do
  cmp "$work/one/$f" "$work/two/$f" || status=1
  cmp "$work/one/$f" "$built/$f" || status=1
done
[ "$status" -eq 0 ] && echo "determinism: two runs and the build give the same bytes"
exit "$status"
