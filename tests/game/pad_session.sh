#!/usr/bin/env bash
# shellcheck disable=SC2317 # the checks are called through wait_until
# A whole session of the built game played with a pad alone (the emulated Linux joystick; no key,
# no click, no pointer move): a button ends each intro screen, button 1 starts a game on the
# title, button 2 pauses and resumes it, button 7 ends it, button 2 goes back from game over to
# the title, whose picture is the first title's again below its top lines (the best result);
# there a first press of button 2 asks before quitting and a second one quits with status 0.
# Usage (under with_xvfb.sh 800x600x24): pad_session.sh DIST_DIR PRELOAD FEED
#   PRELOAD the device shim (with a sanitizer's runtime first, if any), FEED the joystick_feed tool.
set -u
dist=$(cd "$1" && pwd)
preload=$2
feed=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder vell-pad-session
on_fail() { [ -s "$work/stderr" ] && tail -20 "$work/stderr" >&2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

mkdir -p "$work/game" "$work/home"
cp "$dist/vell" "$work/game/"
cp -r "$dist/vellres" "$work/game/"
printf '[sound]\ndigi_card = 0\nmidi_card = 0\n[joystick]\njoytype = LNXA\n' >"$work/game/allegro.cfg"
mkfifo "$work/js0"
export XDG_CONFIG_HOME=$work/config
(cd "$work/game" && HOME="$work/home" VELL_JOYSTICK_DEVICES="$work/js0:2:8" LD_PRELOAD="$preload" \
  exec ./vell --full-screen >"$work/stdout" 2>"$work/stderr") &
pid=$!

# press N: the pad's button N (1 is the first) pressed and released, each read apart.
press() {
  "$feed" --wait 10 "$work/js0" button $(($1 - 1)) 1 || fail "the pad could not be fed"
  # A press that quits leaves no one to read the release.
  "$feed" --wait 10 "$work/js0" button $(($1 - 1)) 0 || ! kill -0 "$pid" 2>/dev/null ||
    fail "the pad could not be fed"
}
differs_from() { screen_differs "$1"; }
keeps_changing() { wait_until "$1" differs_from "$(screen_hash "$E2E_REGION")"; }
stands_still() { ! keeps_changing "$1"; }

wait_settled "$(black_hash 800x600)" || fail "no logo"
for screen in "compiler credits" "library credits" title; do
  changes_screen "$settled" "press 1" || fail "a button did not bring the $screen"
done
# Below the best result's lines, which a game changes.
E2E_REGION=800x470+0+130
title=$(screen_hash "$E2E_REGION")
E2E_REGION=""

repeat_until 30 "press 1" keeps_changing 2 || fail "button 1 did not start a game"
press 2
wait_until 30 stands_still 2 || fail "button 2 did not pause the game"
repeat_until 30 "press 2" keeps_changing 2 || fail "button 2 did not resume the game"
press 7
wait_settled none || fail "button 7 did not end the game"
over=$settled
changes_screen "$over" "press 2" || fail "button 2 did not leave the game-over screen"
E2E_REGION=800x470+0+130
[ "$(screen_hash "$E2E_REGION")" = "$title" ] || fail "button 2 on the game-over screen did not bring the title"
changes_screen "$title" "press 2" || fail "a first press of button 2 on the title asked nothing"
kill -0 "$pid" 2>/dev/null || fail "a first press of button 2 quit the game"
E2E_REGION=""
until_exit "$pid" 30 "press 2"
[ "$status" = 0 ] || fail "a second press of button 2 did not quit (status $status)"
pid=""
echo "PASS: a session played with the pad alone"
