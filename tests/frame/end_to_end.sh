#!/usr/bin/env bash
# The setup driven end to end under a real X server with real input (run by with_xvfb.sh at
# 320x200x24): main menu, help line, Just Exit, Esc and Save and Exit, each in a fresh game
# folder. Usage: end_to_end.sh path/to/setup
set -u
setup_bin=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder frame-e2e
failures=0
# A failure is counted and the next case runs, so that one run reports every fault it finds; the
# scratch folder is then kept.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  keep_work=yes
  failure_shot
}

# The help line rows as one byte per pixel, 0 where black.
help_row() { screenshot -crop 320x16+0+184 +repage -colorspace gray gray:"$1"; }
lit() { python3 "$here/e2e_tools.py" lit "$1"; }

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
pixel() { screenshot -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
# The first and the last button's frame corners are in place at full size (grey 195).
corners_in_place() { [ "$(pixel 29 32)" = "195 195 195" ] && [ "$(pixel 288 165)" = "195 195 195" ]; }

# Waits (bounded) until the main menu runs: its buttons are in place and the picture above the
# help line has stood still.
wait_for_menu() {
  if wait_until "$E2E_SETTLE_SECONDS" corners_in_place && wait_settled none && corners_in_place; then
    return 0
  fi
  fail "$1: the main menu did not appear"
  kill "$pid" 2>/dev/null
  return 1
}
E2E_REGION=320x184+0+0

# Ends the setup with INPUT ("click X Y", "hold_key KEY") and waits (bounded) for it; sets status
# to its exit status, or "still running" when it had to be stopped.
exit_with() {
  until_exit "$pid" 30 "$1"
  if [ "$status" = running ]; then
    kill "$pid"
    wait "$pid"
    status="still running"
  fi
  pid=""
}

# hover X Y: the pointer onto X, Y, or one pixel to its right every other time. A move onto a button
# just after the menu has come up is at times not taken in until the pointer moves again, as a hand
# on the mouse always does; the second move stays on the same button.
hover() {
  hover_dx=$((1 - ${hover_dx:-1}))
  xdotool mousemove $(($1 + hover_dx)) "$2"
}

# The help line shows a good stretch of text; its rows are saved in $1.
help_text() { help_row "$1" && [ "$(lit "$1")" -ge 400 ]; }
# The help line shows a good stretch of text ($1) other than that of $2.
other_help_text() { help_text "$1" && python3 "$here/e2e_tools.py" differ "$2" "$1"; }

# Sections apart by blank lines, as the library writes them (it adds a new key to a section that
# runs straight into the next header after that header's keys).
cfg='# edited by hand\n[graphics]\ngfx_card = XWIN\n\n[system]\nkeyboard = de\n\n[sound]\ndigi_card = 0\n'

# Main menu, help line, Just Exit: the file stays as it was.
start_setup just_exit "$cfg"
if wait_for_menu "just exit"; then
  [ "$(lit <(help_row -))" = 0 ] || fail "help line not blank at start"
  repeat_until "$E2E_SETTLE_SECONDS" "hover 90 43" help_text "$work/autodetect.gray" ||
    fail "no help text over Autodetect"
  # Until the help line has taken in the move it may still show the text of Autodetect.
  if ! repeat_until "$E2E_SETTLE_SECONDS" "hover 228 43" other_help_text "$work/test.gray" \
    "$work/autodetect.gray"; then
    if help_text "$work/test.gray"; then
      fail "the help line shows the same text over Autodetect and Test"
    else
      fail "no help text over Test"
    fi
  fi
  exit_with "click 228 155"  # "Just Exit"
  [ "$status" = 0 ] || fail "Just Exit: status $status"
  cmp -s "$folder/before.cfg" "$folder/allegro.cfg" || fail "Just Exit changed allegro.cfg"
fi

# Esc leaves the file unchanged too; without a file, none is made.
start_setup escape "$cfg"
if wait_for_menu "escape"; then
  xdotool mousemove 160 100
  exit_with "hold_key Escape"
  [ "$status" = 0 ] || fail "Esc: status $status"
  cmp -s "$folder/before.cfg" "$folder/allegro.cfg" || fail "Esc changed allegro.cfg"
fi
start_setup no_file ""
if wait_for_menu "no file"; then
  exit_with "click 228 155"
  [ "$status" = 0 ] || fail "Just Exit without a file: status $status"
  [ ! -e "$folder/allegro.cfg" ] || fail "Just Exit made an allegro.cfg"
fi

# Save and Exit writes the edited settings and keeps everything else.
start_setup save "$cfg"
if wait_for_menu "save"; then
  exit_with "click 92 155"  # "Save and Exit"
  [ "$status" = 0 ] || fail "Save and Exit: status $status"
  python3 "$here/e2e_tools.py" saved "$folder/allegro.cfg" || fail "Save and Exit wrote the wrong keys"
fi

# The Locale button after its failure alerts (the folder has no keyboard.dat or language.dat),
# answered from the keyboard while the pointer rests on the button: drawn released again, as
# before the click. The region leaves out the pointer at the button's right end.
locale_button=100x20+32+89
region_is() { [ "$(screen_hash "$1")" = "$2" ]; }
start_setup locale_alerts ""
if wait_for_menu "locale alerts"; then
  xdotool mousemove 141 93
  wait_settled none
  released=$(screen_hash "$locale_button")
  if ! changes_screen "$settled" "click 141 93"; then
    fail "locale alerts: no alert after clicking Locale"
  else
    first_alert=$settled
    # The alerts read the key buffer, so a tap is seen; a key held on a loaded machine could
    # outlast the server's autorepeat delay and, repeated, open the alerts again.
    xdotool key Return
    if ! wait_until "$E2E_SETTLE_SECONDS" screen_differs "$first_alert" ||
      ! wait_settled "$first_alert"; then
      fail "locale alerts: the first alert did not give way"
    fi
    # A loaded machine can miss the key that closes the second alert: it is made again when
    # the menu has not come back within a few seconds.
    repeat_until "$E2E_SETTLE_SECONDS" "xdotool key Return" region_is "$locale_button" "$released" ||
      fail "locale alerts: the Locale button is not drawn released after the alerts"
    screenshot "png:$work/locale_after_alerts.png"
  fi
  exit_with "hold_key Escape"
fi

# Keyboard only, the pointer above every button: Tab brings the focus to Mouse (Tab
# goes through the buttons in their order), Enter opens the Mouse page and Esc closes it. The menu
# comes back with the focus on Mouse, and Tab goes on to the button after it.
mouse_rim() { focus_rim 34 148 117; }
save_rim() { focus_rim 34 148 145; }
tab_to_mouse() {
  local i
  for i in $(seq 1 30); do
    hold_key Tab
    wait_until 1 mouse_rim && return 0
  done
  return 1
}
start_setup focus_kept ""
if wait_for_menu "focus kept"; then
  tab_to_mouse || fail "focus kept: Tab did not bring the focus to Mouse"
  wait_settled none
  if ! changes_screen "$settled" "hold_key Return"; then
    fail "focus kept: Enter on Mouse opened no page"
  else
    page=$settled
    hold_key Escape
    if ! wait_until "$E2E_SETTLE_SECONDS" corners_in_place || ! wait_settled "$page"; then
      fail "focus kept: Esc did not bring the main menu back"
    fi
    screenshot "png:$work/focus_after_page.png"
    mouse_rim || fail "focus kept: Mouse has not the focus after its page closed"
    focus_rim 34 148 33 && fail "focus kept: Autodetect has the focus after the Mouse page"
    repeat_until 15 "hold_key Tab" save_rim || fail "focus kept: Tab after Mouse did not go on to Save and Exit"
  fi
  exit_with "hold_key Escape"
  [ "$status" = 0 ] || fail "focus kept: status $status"
fi

[ "$failures" = 0 ] || cat "$work"/*/allegro.cfg
[ "$failures" = 0 ] && echo "end to end: all passed"
exit "$failures"
