#!/usr/bin/env bash
# The sound pages end to end: the built setup, run in a copy of its folder under a real X server,
# driven with real input (xdotool); ALSA records into a file. Usage: end_to_end.sh DIST_DIR
# Screen positions are those of the dialogs once centred on the 320x200 screen.
set -u
dist=$1
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder sound-e2e
on_fail() { [ -f "$work/allegro.cfg" ] && cat "$work/allegro.cfg" >&2; }

# What the screen shows between the banner and the help line (both keep changing on their own).
E2E_REGION=320x160+0+20

type_text() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      .) hold_key period ;;
      /) hold_key slash ;;
      *) hold_key "$c" ;;
    esac
  done
}

# Replaces the text of the edit field at x, y: the pointer over it gives it the focus (the click
# only moves its cursor), End and BackSpace clear it.
edit_field() {
  click_step "$1" "$2" "an edit field" same
  hold_key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  type_text "$3"
}

start_setup() {
  local blank
  blank=$(screen_hash)
  (cd "$work" && HOME=$work exec ./setup) &
  pid=$!
  wait_settled "$blank" || fail "the main menu did not come up"
}

save_and_exit() {
  until_exit "$pid" 30 "click 90 155"
  [ "$status" != running ] || fail "the setup did not exit after Save and Exit"
  pid=""
}

expect_line() { grep -qx "$1" "$work/allegro.cfg" || fail "allegro.cfg lacks the line '$1'"; }

cp -r "$dist"/. "$work"/
rm -f "$work/allegro.cfg"
alsa_file_sink "$work" "$work/out.raw"
freepats_beside "$work"

# Digital Driver -> Autodetect -> volume 200 -> OK -> Save and Exit.
start_setup
click_step 90 71 "Digital Driver"
click_step 100 48 "the Autodetect entry" same
click_step 90 147 "OK of the driver dialog"
edit_field 185 61 200
click_step 90 136 "OK of the parameter dialog"
save_and_exit
expect_line "digi_card = -1"
expect_line "digi_volume = 200"

# Enter on a focused Cancel discards: the same page, volume 55, Tab twice (to OK, then Cancel),
# Enter; the file keeps 200.
start_setup
click_step 90 71 "Digital Driver"
click_step 100 48 "the Autodetect entry" same
click_step 90 147 "OK of the driver dialog"
edit_field 185 61 55
hold_key Tab Tab
wait_until "$E2E_SETTLE_SECONDS" focus_rim 170 280 125 || fail "Tab twice did not bring the focus to Cancel"
focus_rim 34 148 125 && fail "OK shows the focus with Cancel"
screenshot "png:$work/cancel_focused.png"
before=$(screen_hash)
hold_key Return
if ! wait_until "$E2E_SETTLE_SECONDS" screen_differs "$before" || ! wait_settled "$before"; then
  fail "Enter on Cancel did not leave the parameter dialog"
fi
save_and_exit
expect_line "digi_volume = 200"

# Midi Driver -> DIGMID (the file of the first run is read again, and its other keys kept) -> voices, volume and patch set -> OK -> Save and Exit.
start_setup
click_step 228 71 "Midi Driver"
click_step 100 81 "the DIGMID entry"
click_step 90 147 "OK of the driver dialog"
edit_field 135 52 16
edit_field 235 52 100
click_step 140 90 "the patch set box"
type_text default.cfg
hold_key Return
wait_settled none || fail "the screen did not settle after the file selector"
click_step 90 146 "OK of the parameter dialog"
save_and_exit
expect_line "midi_card = DIGI"
expect_line "midi_voices = 16"
expect_line "midi_volume = 100"
expect_line "patches = $work/default.cfg"
expect_line "digi_volume = 200"
echo "sound end to end: ok"
