#!/usr/bin/env bash
# Both programs end, within a bound, when told to by a signal or when their X server goes away,
# from every state: exit_paths.sh PROGRAM ENDING DIST_DIR [ROUNDS], PROGRAM game or setup, ENDING
#   TERM     SIGTERM, as a desktop's logout sends it: status 143
#   INT      SIGINT, as Ctrl+C in a terminal sends it: status 130
#   display  the X server killed: status 1
# Run under a private X server (with_xvfb.sh, 800x600x24 for the game, 320x200x24 for the setup).
# Each state of the program's table, ROUNDS times (default 1), gets the program in a fresh copy of
# its folder, brought to the state by real input, then the ending; for the display ending each
# run has an X server of its own, of the same size, to kill. The program must be gone within EXIT_BOUND seconds (default 5): the bound is on
# the wait, not a timing to meet. A signal must end it by its own way out, as a close request does,
# without the library's signal handler; only where the program waits inside a library loop (an
# alert) or for the settings folder's lock may the end come from the fallback after the grace
# time. The setup's allegro.cfg is left as it was.
# The game's states: intro, title, play, pause, over (the game-over screen), record (play under
# --record, whose demo a signal's ending writes). The setup's: menu,
# test, digital, midi, locale, joystick, mouse (each page), transition (a page still opening),
# autodetect (the alert of Autodetect), save-alert (the alert of a failed Save and Exit), save (Save
# and Exit waiting for the folder's lock that another program holds).
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "$1" != one ]; then
  program=$1 ending=$2 dist=$3 rounds=${4:-1}
  case $program in
  game) states="intro title play pause over record" geometry=800x600x24 ;;
  setup) states="menu test digital midi locale joystick mouse transition autodetect save-alert save"
    geometry=320x200x24 ;;
  *) echo "FAIL: unknown program $program" >&2; exit 1 ;;
  esac
  failed=0
  for round in $(seq "$rounds"); do
    for state in $states; do
      run=("$0" one "$program" "$state" "$ending" "$dist")
      [ "$ending" = display ] && run=("$here/../support/with_xvfb.sh" "$geometry" "${run[@]}")
      if "${run[@]}"; then
        echo "ok: $program ended on $ending in $state (round $round)"
      else
        echo "FAIL: $program on $ending in $state (round $round)" >&2
        failed=$((failed + 1))
      fi
    done
  done
  [ "$failed" -eq 0 ] || { echo "FAIL: $failed of $((rounds * $(wc -w <<<"$states"))) runs" >&2; exit 1; }
  echo "PASS: $program on $ending, $rounds round(s) of: $states"
  exit 0
fi

# One run: exit_paths.sh one PROGRAM STATE ENDING DIST_DIR.
program=$2 state=$3 ending=$4
dist=$(cd "$5" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
# shellcheck source-path=SCRIPTDIR source=programs.sh
source "$here/programs.sh"
scratch_folder vell-exit
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; remove_scratch_folder' EXIT
EXIT_BOUND=${EXIT_BOUND:-5}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
on_fail() {
  echo "--- $program's stderr:" >&2
  tail -20 "$work/run/stderr" >&2
}

# launch: the program in a fresh copy of its folder, with no sound drivers to probe, so that the
# setup's Test page opens at once.
launch() {
  local binary=vell
  [ "$program" = setup ] && binary=setup
  rm -rf "$work/run"
  mkdir -p "$work/run/home"
  cp "$dist/$binary" "$dist/keyboard.dat" "$dist/language.dat" "$work/run/"
  [ "$binary" = vell ] && cp -r "$dist/vellres" "$work/run/"
  printf '# kept as it is\n[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$work/run/allegro.cfg"
  [ "$state" = save-alert ] && { rm "$work/run/allegro.cfg"; mkdir "$work/run/allegro.cfg"; }
  [ -f "$work/run/allegro.cfg" ] && cp "$work/run/allegro.cfg" "$work/before.cfg"
  xdotool mousemove "${1:-0}" "${2:-0}"
  local args=()
  [ "$state" = record ] && args=(--record "$work/run/game.demo")
  (cd "$work/run" && HOME="$work/run/home" exec ./"$binary" "${args[@]}" >"$work/run/stdout" 2>"$work/run/stderr") &
  pid=$!
}

# The game's title shown: the intro's screens ended by keys.
game_title() {
  wait_until "$E2E_SETTLE_SECONDS" not_black || fail "the intro never showed"
  repeat_until "$E2E_SETTLE_SECONDS" "hold_key space" region_is "$work/object10.png" "$TITLE_REGION" same ||
    fail "keys did not bring the title"
}
# Play, paused: "Paused" in the middle of a picture that stands still.
paused() { region_is "$work/object3.png" 200x40+300+280 differs && stands_still 1 800x600+0+0 >/dev/null; }

game_to_state() {
  export_object 3   # the play field
  export_object 10  # the title
  launch 400 300
  [ "$state" = intro ] && { wait_until "$E2E_SETTLE_SECONDS" not_black || fail "the intro never showed"; return; }
  game_title
  [ "$state" = title ] && return
  press_region p "$work/object10.png" "$TITLE_REGION" differs
  wait_region "$E2E_SETTLE_SECONDS" "$work/object3.png" 800x45+0+50 same
  case $state in
  play | record) ;;
  pause) repeat_until "$E2E_SETTLE_SECONDS" "hold_key p" paused || fail "P did not pause play" ;;
  over) press_region Escape "$work/object3.png" 160x28+300+100 differs ;;
  *) fail "unknown state $state" ;;
  esac
}

pixel() { screenshot -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
# The main menu's first and last buttons are in place at full size.
menu_up() { [ "$(pixel 29 32)" = "195 195 195" ] && [ "$(pixel 288 165)" = "195 195 195" ]; }
said_not_saved() { grep -q "not saved to allegro.cfg" "$work/run/stderr"; }
# The save holds the settings folder open from its read to its rename.
in_save() { ls -l "/proc/$pid/fd" 2>/dev/null | grep -q " -> $work/run\$"; }

setup_to_state() {
  local menu button
  E2E_REGION=320x184+0+0  # above the help line, which scrolls
  launch 160 10
  { wait_until "$E2E_SETTLE_SECONDS" menu_up && wait_settled none; } || fail "no main menu"
  menu=$settled
  case $state in
  menu) return ;;
  test) button="228 43" ;;
  digital) button="92 71" ;;
  midi) button="228 71" ;;
  locale | transition) button="92 99" ;;
  joystick) button="228 99" ;;
  mouse) button="92 127" ;;
  autodetect) button="92 43" ;;
  save-alert | save) button="92 155" ;;
  *) fail "unknown state $state" ;;
  esac
  # shellcheck disable=SC2086 # the button's two numbers
  xdotool mousemove $button
  case $state in
  transition)
    # The ending right after the click is seen, while the page grows over the menu.
    repeat_until 15 "click $button" screen_differs "$menu" || fail "the page did not start to open"
    ;;
  save-alert)
    repeat_until 15 "click $button" said_not_saved || fail "Save and Exit did not fail on a folder"
    wait_settled "$menu" || fail "no alert over the main menu"
    ;;
  save)
    # Another program holds the folder's lock: the save waits for it, up to its own bound.
    flock "$work/run" sleep 60 &
    holder=$!
    repeat_until 15 "click $button" in_save || fail "Save and Exit did not start"
    ;;
  *)
    changes_screen "$menu" "click $button" || fail "the click on $state changed nothing"
    ;;
  esac
}

if [ "$program" = game ]; then game_to_state; else setup_to_state; fi
kill -0 "$pid" 2>/dev/null || fail "$program ended before the ending, in $state"
case $ending in
TERM) kill -TERM "$pid"; want=143 ;;
INT) kill -INT "$pid"; want=130 ;;
display) kill -TERM "$(tr -d ' \n' <"/tmp/.X${DISPLAY#:}-lock")"; want=1 ;;
*) fail "unknown ending $ending" ;;
esac
wait_exit "$pid" "$EXIT_BOUND"
[ "$status" != running ] || {
  for task in /proc/"$pid"/task/*; do echo "thread $(basename "$task"): $(cat "$task/wchan")" >&2; done
  kill -KILL "$pid"
  fail "$program still running ${EXIT_BOUND} s after the ending ($ending, $state)"
}
pid=""
[ "$status" = "$want" ] || fail "$ending in $state: status $status, expected $want"
grep -q 'due to signal' "$work/run/stderr" && fail "$ending in $state: the library's signal handler ran"
if [ "$ending" = display ]; then
  grep -q 'the X server went away' "$work/run/stderr" || fail "display in $state: nothing said on stderr"
else
  case $state in
  autodetect | save-alert | save) ;;
  *) grep -q 'still running after the signal' "$work/run/stderr" &&
    fail "$ending in $state: the program did not end by its own way out" ;;
  esac
fi
if [ "$state" = record ] && [ "$ending" != display ]; then
  grep -q '^end ' "$work/run/game.demo" 2>/dev/null || fail "$ending in $state: no demo written"
fi
if [ -f "$work/before.cfg" ]; then
  cmp -s "$work/before.cfg" "$work/run/allegro.cfg" || fail "$ending in $state: allegro.cfg changed"
fi
exit 0
