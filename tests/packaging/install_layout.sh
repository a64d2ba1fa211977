#!/usr/bin/env bash
# A fresh install carries the whole game folder over: launchers on PATH, the programs, the data under
# share with the game folder's links to it, entries and manual pages; no settings file or log.
# Usage: install_layout.sh BUILD_DIR DIST_DIR
set -u
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$1 dist=$2

install_prefix "$build"

for launcher in vell vell-setup; do
  check "launcher $launcher is executable" test -x "$prefix/bin/$launcher"
  check "launcher $launcher parses" sh -n "$prefix/bin/$launcher"
done
for program in vell setup; do
  check "program $program is the built one" cmp -s "$dist/$program" "$gamedir/$program"
  check "program $program is executable" test -x "$gamedir/$program"
done

# Every file of the game folder.
for item in vellres/vell.dat vellres/logo2.bmp vellres/trellogo.bmp vellres/allegro.fli \
  keyboard.dat language.dat; do
  check "the build makes $item" test -f "$dist/$item"
  check "$item installed unchanged" cmp -s "$dist/$item" "$datadir/$item"
  top=${item%%/*}
  expect "game folder's $top leads to the data" "$(readlink -f -- "$gamedir/$top")" \
    "$(readlink -f -- "$datadir/$top")"
done
# The wavetable driver's patch map, made when freepats was there at build time.
if [ -f "$dist/default.cfg" ]; then
  check "default.cfg installed unchanged" cmp -s "$dist/default.cfg" "$datadir/default.cfg"
  expect "game folder's default.cfg leads to the data" "$(readlink -f -- "$gamedir/default.cfg")" \
    "$(readlink -f -- "$datadir/default.cfg")"
fi
check "all of vellres/ installed" diff -r "$dist/vellres" "$datadir/vellres"
link=$(readlink -- "$gamedir/vellres")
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
