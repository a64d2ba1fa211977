#!/usr/bin/env bash
# The setup's first frames (run by with_xvfb.sh at 320x200x24): from the mapping of its window on,
# every frame is black until the main menu fades in; no frame shows the window in one colour of an
# unset palette. Several starts, since the fault showed for one frame only.
# Usage: first_frames.sh path/to/first_frames path/to/setup
set -u
watcher=$1
setup_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder frame-first
cp "$setup_bin" "$work/setup"
cd "$work" || exit 1
xdotool mousemove 160 10

for start in 1 2 3 4 5; do
  HOME=$work "$watcher" "$E2E_SETTLE_SECONDS" ./setup >watch.txt 2>setup_output.txt
  verdict=$?
  pid=$(sed -n 's/^pid //p' watch.txt)
  sed -n '2,$p' watch.txt
  [ "$verdict" = 0 ] || fail "start $start: $(sed -n 2p watch.txt)"
  # The menu runs once it has faded in; Esc ends the setup (the watcher started it, so its exit
  # status is not this shell's to read).
  repeat_until "$E2E_EXIT_SECONDS" "hold_key Escape" process_ended "$pid" ||
    fail "start $start: the setup did not end on Esc"
  pid=""
done
echo "first frames: all passed"
