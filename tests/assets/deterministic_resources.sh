#!/usr/bin/env bash
# Runs the resource generator twice into fresh folders and compares every output byte for byte,
# also against the build's own vellres/: deterministic_resources.sh GENERATOR FONT DAT VELLRES
set -eu
gen=$1 font=$2 dat=$3 built=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in a b; do
  mkdir -p "$work/$run/parts" "$work/$run/out"
  "$gen" "$font" "$dat" "$work/$run/parts" "$work/$run/out"
done
status=0
for f in vell.dat logo2.bmp trellogo.bmp allegro.fli; do
  sums=$(md5sum "$work/a/out/$f" "$work/b/out/$f" "$built/$f" | cut -d' ' -f1 | sort -u | wc -l)
  if [ "$sums" -ne 1 ]; then echo "$f differs between runs" >&2; status=1; fi
done
[ "$status" -eq 0 ] && echo "four files identical in two runs and the build"
exit $status
