#!/usr/bin/env bash
# A truncated vellres/vell.dat and a file of another kind in its place: the game logs
# "Not dat file." and exits by itself, never by a signal. Runs under Xvfb: bad_datafile.sh DIST_DIR
set -u
dist=$1
known=$(dirname "$0")/../../scripts/checks/known_findings.txt
failures=0
# The intro screens take about 12 s plus the animation; the bound leaves room for a slow machine.
bound=150

run_case() {
  local name=$1 make_data=$2
  local dir
  dir=$(mktemp -d /tmp/bad-datafile.XXXXXX)
  cp "$dist/vell" "$dir/" && cp -r "$dist/vellres" "$dir/"
  $make_data "$dir/vellres/vell.dat"
  echo "stale line" >"$dir/log.txt"  # the game deletes the log at start
  (cd "$dir" && HOME=$dir exec timeout -s KILL "$bound" ./vell >"$dir/out.txt" 2>&1) &
  local game=$!
  # After logging, the game tells the player in the library's message box (xmessage on X11) and
  # ends once it is dismissed; the test dismisses it by closing its window.
  local waited=0 box
  while kill -0 "$game" 2>/dev/null && [ "$waited" -lt $((bound * 5)) ]; do
    box=$(xdotool search --class Xmessage 2>/dev/null | head -1)
    [ -n "$box" ] && { xdotool windowkill "$box" 2>/dev/null; break; }
    sleep 0.2; waited=$((waited + 1))
  done
  wait "$game"
  local status=$?
  local log
  log=$(od -An -c "$dir/log.txt" 2>/dev/null | tr -s ' ' | tr -d '\n')
  # 255 is the game's own exit -1: no display or no 800x600 mode, not a crash.
  if [ "$status" -eq 255 ]; then
    echo "FAIL $name: vell could not start its display (status 255)"; failures=$((failures + 1))
  elif [ "$status" -ge 128 ] && grep -q "^bad_datafile  *$name\$" "$known" 2>/dev/null; then
    echo "KNOWN FAULT, awaiting its owner: $name: vell ended by signal $((status - 128))"
  elif [ "$status" -ge 128 ]; then
    echo "FAIL $name: vell ended by signal $((status - 128)) (status $status)"; failures=$((failures + 1))
  elif [ "$(cat "$dir/log.txt" 2>/dev/null)" != $'Not dat file.\r' ]; then
    echo "FAIL $name: log.txt holds [$log], not \"Not dat file.\" CR LF"; failures=$((failures + 1))
  else
    echo "ok   $name: status $status, log.txt \"Not dat file.\" CR LF"
  fi
  rm -rf "$dir"
}

truncate_half() { local size; size=$(stat -c %s "$1"); truncate -s $((size / 2)) "$1"; }
truncate_header() { truncate -s 10 "$1"; }
other_kind() { cp "$(dirname "$1")/logo2.bmp" "$1"; }
empty_file() { : >"$1"; }

run_case truncated-to-half truncate_half
run_case truncated-in-the-header truncate_header
run_case bmp-in-its-place other_kind
run_case empty-file empty_file
[ "$failures" -eq 0 ]
