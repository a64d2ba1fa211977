#!/usr/bin/env bash
# The real setup's Save and Exit (run by with_xvfb.sh at 320x200x24): when the file cannot be
# saved (a folder named allegro.cfg) an alert names it and the reason, the setup stays on the main
# menu, and Just Exit then ends it with status 1; when it can, the file is written only through a
# temporary file and a rename, never opened for writing in place (traced with strace).
# Usage: save_alert.sh path/to/setup
set -u
setup_bin=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/e2e.sh
. "$here/../support/e2e.sh"
work=$(mktemp -d /tmp/settings-alert.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
E2E_REGION=320x184+0+0

# start_setup NAME [WRAPPER...]: the setup copied into $work/NAME and started there.
start_setup() {
  folder=$work/$1
  shift
  mkdir -p "$folder"
  cp "$setup_bin" "$folder/setup"
  xdotool mousemove 160 10
  (cd "$folder" && HOME=$folder exec "$@" ./setup >"$folder/output.txt" 2>&1) &
  pid=$!
}
pixel() { screenshot -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
corners_in_place() { [ "$(pixel 29 32)" = "195 195 195" ] && [ "$(pixel 288 165)" = "195 195 195" ]; }
wait_for_menu() { wait_until "$E2E_SETTLE_SECONDS" corners_in_place && wait_settled none && corners_in_place; }
said_not_saved() { grep -q "not saved to allegro.cfg: Is a directory" "$folder/output.txt"; }

# A folder named allegro.cfg: the alert, the menu again, then status 1.
start_setup folder
mkdir -p "$folder/allegro.cfg"
if wait_for_menu; then
  menu=$settled
  repeat_until 30 "click 92 155" said_not_saved || fail "no failure message: $(cat "$folder/output.txt")"
  wait_settled "$menu" || fail "no alert over the main menu"
  kill -0 "$pid" 2>/dev/null || fail "the setup ended after a failed save"
  repeat_until 30 "hold_key Return" corners_in_place || fail "the alert did not close"
  wait_settled none
  until_exit "$pid" 30 "click 228 155"  # "Just Exit"
  [ "$status" = 1 ] || fail "Just Exit after a failed save: status $status, not 1"
  pid=""
  [ -d "$folder/allegro.cfg" ] || fail "the folder named allegro.cfg was replaced"
  [ -z "$(ls -A "$folder" | grep saving)" ] || fail "a temporary file is left"
else
  fail "the main menu did not appear"
fi

# A good save, traced: allegro.cfg is never opened for writing; the temporary file is renamed.
if command -v strace >/dev/null; then
  start_setup traced strace -f -qq -e trace=openat,rename,renameat,renameat2 -o "$work/trace.txt"
  printf '[graphics]\ngfx_card = XWIN\n' >"$folder/allegro.cfg"
  if wait_for_menu; then
    until_exit "$pid" 30 "click 92 155"  # "Save and Exit"
    pid=""
    [ "$status" = 0 ] || fail "Save and Exit: status $status"
    grep -E 'openat\(.*"[^"]*allegro\.cfg", O_(WRONLY|RDWR)' "$work/trace.txt" &&
      fail "allegro.cfg was opened for writing in place"
    grep -qE 'rename.*"[^"]*\.allegro\.cfg\.[^"]*\.saving", .*"[^"]*allegro\.cfg"' "$work/trace.txt" ||
      fail "no rename of the temporary file over allegro.cfg"
    grep -q '^gfx_card = XWIN$' "$folder/allegro.cfg" || fail "the save lost a foreign key"
  else
    fail "the main menu did not appear under strace"
  fi
else
  echo "SKIP: the trace of the save needs strace"
fi

echo "$failures failures"
[ "$failures" = 0 ]
