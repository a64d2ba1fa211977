#!/usr/bin/env bash
# A fresh install carries the whole game folder over: launchers on PATH, the programs, the data under
# share with the game folder's links to it, entries and manual pages; no settings file or log.
# Usage: install_layout.sh BUILD_DIR DIST_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
build=$1
dist=$2

install_prefix "$build"
game="$prefix/lib/vell"
data="$prefix/share/vell"

for launcher in vell vell-setup; do
  check "launcher $launcher is executable" test -x "$prefix/bin/$launcher"
  check "launcher $launcher parses" sh -n "$prefix/bin/$launcher"
done
for program in vell setup; do
  check "program $program is the built one" cmp -s "$dist/$program" "$game/$program"
  check "program $program is executable" test -x "$game/$program"
done

# Every file of the game folder.
for item in vellres/vell.dat vellres/logo2.bmp vellres/trellogo.bmp vellres/allegro.fli \
  keyboard.dat language.dat; do
  check "the build makes $item" test -f "$dist/$item"
  check "$item installed unchanged" cmp -s "$dist/$item" "$data/$item"
  top=${item%%/*}
  expect "game folder's $top leads to the data" "$(readlink -f -- "$game/$top")" \
    "$(readlink -f -- "$data/$top")"
done
# The wavetable driver's patch map, made when freepats was there at build time.
if [ -f "$dist/default.cfg" ]; then
  check "default.cfg installed unchanged" cmp -s "$dist/default.cfg" "$data/default.cfg"
  expect "game folder's default.cfg leads to the data" "$(readlink -f -- "$game/default.cfg")" \
    "$(readlink -f -- "$data/default.cfg")"
fi
check "all of vellres/ installed" diff -r "$dist/vellres" "$data/vellres"
link=$(readlink -- "$game/vellres")
check "game folder's links are relative" test "${link#/}" = "$link"
if find "$prefix" \( -name allegro.cfg -o -name log.txt \) | grep .; then
  fail "a settings file or log lies in the installed tree"
fi

for file in share/applications/vell.desktop share/applications/vell-setup.desktop \
  share/man/man6/vell.6 share/man/man6/vell-setup.6; do
  check "$file installed" test -f "$prefix/$file"
done
# A staged install (DESTDIR) keeps the links and launchers working inside the stage.
stage="$tmp/stage root"
if DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$tmp/stage.log" 2>&1; then
  expect "staged game folder link" "$(readlink -f -- "$stage/usr/lib/vell/vellres")" \
    "$(readlink -f -- "$stage/usr/share/vell/vellres")"
  check "staged launcher" test -x "$stage/usr/bin/vell"
else
  cat "$tmp/stage.log" >&2
  fail "DESTDIR install"
fi

finish
