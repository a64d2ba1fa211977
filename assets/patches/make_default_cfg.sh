#!/bin/sh
# Writes a patch map for the library's software wavetable MIDI driver from a TiMidity configuration
# (Debian's freepats). The driver ignores the "dir" line and reads patch names relative to the map,
# so every patch path is made absolute; the map then works from wherever it is placed.
# Usage: make_default_cfg.sh source.cfg output.cfg
set -eu
src=$1
out=$2
dir=$(sed -n 's/^dir[[:space:]]\{1,\}//p' "$src" | head -n 1)
[ -n "$dir" ] || dir=$(dirname "$src")
awk -v dir="$dir" '
  /^[[:space:]]*dir[[:space:]]/ { next }
  /^[[:space:]]*[0-9]+[[:space:]]+[^[:space:]]+\.pat/ {
    match($0, /[^[:space:]]+\.pat/)
    path = substr($0, RSTART, RLENGTH)
    if (substr(path, 1, 1) != "/") path = dir "/" path
    print substr($0, 1, RSTART - 1) path substr($0, RSTART + RLENGTH)
    next
  }
  { print }
' "$src" > "$out.tmp"
mv "$out.tmp" "$out"
