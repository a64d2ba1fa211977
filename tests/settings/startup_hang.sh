#!/usr/bin/env bash
# Both programs on a settings file that would make the library's reader loop for ever, or one past
# the size cap that it would read whole (run by with_xvfb.sh, so that without the check the
# library would start and hang): each must name the file and the line (or the cap) on stderr, once,
# and end with status 1, within a bounded time.
# Usage: startup_hang.sh path/to/dist
set -u
dist=$1
work=$(mktemp -d /tmp/settings-hang.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
hanging=$'[custom]\nmine = \xfd\xba\xba\xba\xba\xba\n'

# expect_refusal NAME PROGRAM FOLDER FILE [PROBLEM]: PROGRAM, run in FOLDER with HOME there,
# stops with status 1 and names FILE and PROBLEM (line 2) in one message, given once.
expect_refusal() {
  local output status problem=${5:-line 2: }
  output=$(cd "$3" && HOME=$3 timeout 20 "$2" 2>&1 </dev/null)
  status=$?
  [ "$status" = 124 ] && { fail "$1: still running after 20 s"; return; }
  [ "$status" = 1 ] || fail "$1: status $status, not 1"
  case $output in
    *"$4: $problem"*) ;;
    *) fail "$1: no message naming $4 and '$problem': $output"; return ;;
  esac
  # Each file once, whatever names reach it (the working folder may be the program's own).
  local files
  files=$(sed -n 's/^[^:]*: \(.*allegro[^:]*\): .*/\1/p' <<<"$output" | (cd "$3" && xargs stat -L -c %d:%i))
  [ "$(sort <<<"$files" | uniq -d)" = "" ] || fail "$1: a file is reported twice: $output"
  echo "ok: $1"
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
  # A sparse file past the cap beside the program.
  folder=$work/$program-large
  mkdir -p "$folder" && cp -r "$dist"/. "$folder"/
  printf '[system]\nkeyboard = de\n' >"$folder/allegro.cfg" && truncate -s 33M "$folder/allegro.cfg"
  expect_refusal "$program, 33 MB file" "$folder/$program" "$folder" "$folder/allegro.cfg" \
    "larger than 32 MB"
  rm -rf "$folder"
done

# The setup also reads allegro.cfg in its working folder.
folder=$work/setup-working
mkdir -p "$folder"
printf '%s' "$hanging" >"$folder/allegro.cfg"
expect_refusal "setup, working folder" "$work/setup-beside/setup" "$folder" "allegro.cfg"

echo "$failures failures"
[ "$failures" = 0 ]
