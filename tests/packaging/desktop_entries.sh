#!/usr/bin/env bash
# The installed desktop entries validate cleanly and name launchers and icons that exist; the icons
# are real pictures of their stated sizes, and drawing them twice gives the same bytes.
# Usage: desktop_entries.sh BUILD_DIR DRAW_ICONS
set -u
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$1 draw_icons=$2

install_prefix "$build"
icons="$prefix/share/icons/hicolor"

for entry in vell vell-setup; do
  file="$prefix/share/applications/$entry.desktop"
  report=$(desktop-file-validate "$file" 2>&1)
  validated=$?
  expect "$entry.desktop validates" "$validated" 0
  # The setup is listed under Games beside vell and under Settings: two main categories, on purpose,
  # which the validator notes as a hint.
  [ "$entry" = vell-setup ] &&
    report=$(grep -v 'contains more than one main category; application might appear more than once' <<<"$report")
  expect "$entry.desktop draws no remark" "$report" ""
  key() { sed -n "s/^$1=//p" "$file"; }
  expect "$entry.desktop starts its launcher" "$(key Exec)" "$entry"
  expect "$entry.desktop tries its launcher" "$(key TryExec)" "$entry"
  check "$entry.desktop launcher is installed" test -x "$prefix/bin/$(key Exec)"
  check "$entry.desktop has keywords" test -n "$(key Keywords)"
  check "$entry.desktop has categories" test -n "$(key Categories)"
  check "$entry.desktop is found in the games menu" grep -qx 'Categories=Game;.*' "$file"
  for size in 32 48 64 128 256; do
    png="$icons/${size}x$size/apps/$(key Icon).png"
    # width, height, alpha in a corner and in the middle
    expect "$entry icon at $size" "$(identify -format '%w %h %[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a]' "$png")" \
      "$size $size 0 1"
  done
done
expect "the setup is a game's settings" "$(sed -n 's/^Categories=//p' "$prefix/share/applications/vell-setup.desktop")" \
  "Game;Settings;"

"$draw_icons" "$tmp/first" && "$draw_icons" "$tmp/second"
check "icons drawn twice are the same" diff -r "$tmp/first" "$tmp/second"
check "installed icons are the drawn ones" diff -r "$tmp/first/hicolor" "$icons"

finish
