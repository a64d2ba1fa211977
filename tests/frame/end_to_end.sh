#!/usr/bin/env bash
# The setup driven end to end under a real X server with real input (run by with_xvfb.sh at
# 320x200x24): main menu, help line, Just Exit, Esc and Save and Exit, each in a fresh game
# folder. Usage: end_to_end.sh path/to/setup
set -u
setup_bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/frame-e2e.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ "$failures" = 0 ] && rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

grab() { xwd -root -silent | convert xwd:- "$@"; }
# The help line rows as one byte per pixel, 0 where black.
help_row() { grab -crop 320x16+0+184 +repage -colorspace gray gray:"$1"; }

hold_key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; }

# Starts the setup copied into a fresh game folder; the folder's allegro.cfg is $2 (none if empty).
start_setup() {
  status=""
  folder=$work/$1
  mkdir -p "$folder"
  cp "$setup_bin" "$folder/setup"
  [ -n "$2" ] && printf '%b' "$2" >"$folder/allegro.cfg"
  [ -f "$folder/allegro.cfg" ] && cp "$folder/allegro.cfg" "$folder/before.cfg"
  xdotool mousemove 160 10  # off every button: the help line stays blank
  (cd "$folder" && HOME=$folder exec ./setup >"$folder/output.txt" 2>&1) &
  pid=$!
}

# Colour of one screen pixel as "r g b".
pixel() { grab -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }

# Waits (bounded) until the main menu runs: the first and the last button's frame corners are
# in place at full size (grey 195) and the picture has stood still for three looks.
wait_for_menu() {
  local last="" now steady=0
  for _ in $(seq 1 100); do
    now=$(grab -crop 320x184+0+0 +repage rgb:- | md5sum)
    if [ "$now" = "$last" ]; then steady=$((steady + 1)); else steady=0; fi
    last=$now
    if [ "$steady" -ge 2 ] && [ "$(pixel 29 32)" = "195 195 195" ] &&
      [ "$(pixel 288 165)" = "195 195 195" ]; then
      return 0
    fi
    sleep 0.2
  done
  fail "$1: the main menu did not appear"
  return 1
}

# Waits (bounded) for the setup to end; sets status to its exit status.
wait_for_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    status="still running"
  fi
  wait "$pid"
  local code=$?
  [ "$status" = "still running" ] || status=$code
  pid=""
}

# Waits (bounded) until the help line shows a good stretch of text; saves its rows in $1.
wait_for_help_text() {
  for _ in $(seq 1 60); do
    help_row "$1"
    [ "$(python3 "$here/e2e_tools.py" lit "$1")" -ge 400 ] && return 0
    sleep 0.1
  done
  return 1
}

# Sections apart by blank lines, as the library writes them (it adds a new key to a section that
# runs straight into the next header after that header's keys).
cfg='# edited by hand\n[graphics]\ngfx_card = XWIN\n\n[system]\nkeyboard = de\n\n[sound]\ndigi_card = 0\n'

# Main menu, help line, Just Exit: the file stays as it was.
start_setup just_exit "$cfg"
if wait_for_menu "just exit"; then
  [ "$(python3 "$here/e2e_tools.py" lit <(help_row -))" = 0 ] || fail "help line not blank at start"
  xdotool mousemove 90 43  # "Autodetect"
  wait_for_help_text "$work/autodetect.gray" || fail "no help text over Autodetect"
  xdotool mousemove 228 43  # "Test"
  sleep 0.5
  wait_for_help_text "$work/test.gray" || fail "no help text over Test"
  python3 "$here/e2e_tools.py" differ "$work/autodetect.gray" "$work/test.gray" ||
    fail "the help line shows the same text over Autodetect and Test"
  click_at 228 155  # "Just Exit"
  wait_for_exit
  [ "$status" = 0 ] || fail "Just Exit: status $status"
  cmp -s "$folder/before.cfg" "$folder/allegro.cfg" || fail "Just Exit changed allegro.cfg"
fi

# Esc leaves the file unchanged too; without a file, none is made.
start_setup escape "$cfg"
if wait_for_menu "escape"; then
  xdotool mousemove 160 100
  hold_key Escape
  wait_for_exit
  [ "$status" = 0 ] || fail "Esc: status $status"
  cmp -s "$folder/before.cfg" "$folder/allegro.cfg" || fail "Esc changed allegro.cfg"
fi
start_setup no_file ""
if wait_for_menu "no file"; then
  click_at 228 155
  wait_for_exit
  [ "$status" = 0 ] || fail "Just Exit without a file: status $status"
  [ ! -e "$folder/allegro.cfg" ] || fail "Just Exit made an allegro.cfg"
fi

# Save and Exit writes the edited settings and keeps everything else.
start_setup save "$cfg"
if wait_for_menu "save"; then
  click_at 92 155  # "Save and Exit"
  wait_for_exit
  [ "$status" = 0 ] || fail "Save and Exit: status $status"
  python3 "$here/e2e_tools.py" saved "$folder/allegro.cfg" || fail "Save and Exit wrote the wrong keys"
fi

[ "$failures" = 0 ] || cat "$work"/*/allegro.cfg
[ "$failures" = 0 ] && echo "end to end: all passed"
exit "$failures"
