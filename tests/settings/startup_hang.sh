#!/usr/bin/env bash
# Both programs on a settings file that would make the library's reader loop for ever (run by
# with_xvfb.sh, so that without the check the library would start and hang): each must name the
# file and the line on stderr and end with status 1, within a bounded time.
# Usage: startup_hang.sh path/to/dist
set -u
dist=$1
work=$(mktemp -d /tmp/settings-hang.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
hanging=$'[custom]\nmine = \xfd\xba\xba\xba\xba\xba\n'

# expect_refusal NAME PROGRAM FOLDER FILE: PROGRAM, run in FOLDER with HOME there, stops with
# status 1 and names FILE and line 2.
expect_refusal() {
  local output status
  output=$(cd "$3" && HOME=$3 timeout 20 "$2" 2>&1 </dev/null)
  status=$?
  [ "$status" = 124 ] && { fail "$1: still running after 20 s"; return; }
  [ "$status" = 1 ] || fail "$1: status $status, not 1"
  case $output in
    *"$4: line 2: "*) echo "ok: $1" ;;
    *) fail "$1: no message naming $4 and line 2: $output" ;;
  esac
}

for program in vell setup; do
  # allegro.cfg beside the program, which the library reads as it starts.
  folder=$work/$program-beside
  mkdir -p "$folder" && cp -r "$dist"/. "$folder"/
  printf '%s' "$hanging" >"$folder/allegro.cfg"
  expect_refusal "$program, file beside it" "$folder/$program" "$folder" "$folder/allegro.cfg"
  # ~/.allegrorc, read by the library as well.
  folder=$work/$program-home
  mkdir -p "$folder" && cp -r "$dist"/. "$folder"/
  printf '%s' "$hanging" >"$folder/.allegrorc"
  expect_refusal "$program, ~/.allegrorc" "$folder/$program" "$folder" "$folder/.allegrorc"
done

# The setup also reads allegro.cfg in its working folder.
folder=$work/setup-working
mkdir -p "$folder"
printf '%s' "$hanging" >"$folder/allegro.cfg"
expect_refusal "setup, working folder" "$work/setup-beside/setup" "$folder" "allegro.cfg"

echo "$failures failures"
[ "$failures" = 0 ]
