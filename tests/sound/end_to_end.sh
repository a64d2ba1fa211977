#!/usr/bin/env bash
# The sound pages end to end: the built setup, run in a copy of its folder under a real X server,
# driven with real input (xdotool); ALSA records into a file. Usage: end_to_end.sh DIST_DIR
# Screen positions are those of the dialogs once centred on the 320x200 screen.
set -u
dist=$1
work=$(mktemp -d /tmp/sound-e2e.XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/allegro.cfg" ] && cat "$work/allegro.cfg" >&2; exit 1; }

# What the screen shows between the banner and the help line (both keep changing on their own).
screen_hash() { xwd -root -silent | convert xwd:- -crop 320x160+0+20 +repage rgb:- | md5sum; }

# Waits until the picture has held still for three polls and differs from $1; prints its hash.
wait_settled() {
  local before=$1 last="" same=0 now
  for _ in $(seq 1 150); do
    now=$(screen_hash)
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
    if [ $same -ge 2 ] && [ "$now" != "$before" ]; then echo "$now"; return 0; fi
    sleep 0.1
  done
  return 1
}

# True when the picture differs from $2 within $1 tenths of a second.
changed_within() {
  for _ in $(seq 1 "$1"); do
    [ "$(screen_hash)" != "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# A click that the library sees: the pointer goes there, then the button is held for 200 ms; then
# the wait for the picture it brings. The library polls the button, so on a busy machine a click can
# pass unseen: one that changed nothing at all is made again. With a fourth argument "same" the
# click may bring no change, and is made once.
click() {
  xdotool mousemove "$1" "$2"
  local here attempt
  here=$(wait_settled "none") || fail "screen does not settle before clicking at $1,$2"
  for attempt in 1 2 3; do
    xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
    [ "${4:-}" = same ] && { wait_settled "none" >/dev/null; return 0; }
    changed_within 30 "$here" && break
  done
  wait_settled "$here" >/dev/null || fail "nothing changed after clicking at $1,$2 ($3)"
}

# Keys are held for 100 ms so that the library's keyboard driver sees each of them.
press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; done; }
type_text() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      .) press period ;;
      /) press slash ;;
      *) press "$c" ;;
    esac
  done
}

# Replaces the text of the edit field at x, y: the pointer over it gives it the focus (the click
# only moves its cursor), End and BackSpace clear it.
edit_field() {
  click "$1" "$2" "an edit field" same
  press End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  type_text "$3"
}

start_setup() {
  local blank
  blank=$(screen_hash)
  (cd "$work" && HOME=$work exec ./setup) &
  pid=$!
  wait_settled "$blank" >/dev/null || fail "the main menu did not come up"
}

# Waits, bounded, for the setup to end after "Save and Exit".
wait_exit() {
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; pid=""; return 0; }
    sleep 0.1
  done
  fail "the setup did not exit"
}

expect_line() { grep -qx "$1" "$work/allegro.cfg" || fail "allegro.cfg lacks the line '$1'"; }

cp -r "$dist"/. "$work"/
rm -f "$work/allegro.cfg"
echo "pcm.!default { type file slave.pcm \"null\" file \"$work/out.raw\" format \"raw\" }" >"$work/.asoundrc"
cp /etc/timidity/freepats.cfg "$work/default.cfg"
ln -s /usr/share/midi/freepats/Tone_000 /usr/share/midi/freepats/Drum_000 "$work/"

# Digital Driver -> Autodetect -> volume 200 -> OK -> Save and Exit.
start_setup
click 90 71 "Digital Driver"
click 100 48 "the Autodetect entry" same
click 90 147 "OK of the driver dialog"
edit_field 185 61 200
click 90 136 "OK of the parameter dialog"
click 90 155 "Save and Exit"
wait_exit
expect_line "digi_card = -1"
expect_line "digi_volume = 200"

# Midi Driver -> DIGMID (the file of the first run is read again, and its other keys kept) -> voices, volume and patch set -> OK -> Save and Exit.
start_setup
click 228 71 "Midi Driver"
click 100 81 "the DIGMID entry"
click 90 147 "OK of the driver dialog"
edit_field 135 52 16
edit_field 235 52 100
click 140 90 "the patch set box"
type_text default.cfg
press Return
wait_settled "none" >/dev/null
click 90 146 "OK of the parameter dialog"
click 90 155 "Save and Exit"
wait_exit
expect_line "midi_card = DIGI"
expect_line "midi_voices = 16"
expect_line "midi_volume = 100"
expect_line "patches = $work/default.cfg"
expect_line "digi_volume = 200"
echo "sound end to end: ok"
