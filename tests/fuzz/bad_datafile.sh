#!/usr/bin/env bash
# A broken vellres/vell.dat (cut short, of another kind, with one header field edited as a disk
# error would, or a FIFO) or none: the game logs "Not dat file." and exits by itself, never by a
# signal or the bound, before it opens any intro file. A good file keeps the order: vell.dat
# checked, the three intro files, then vell.dat checked and loaded from the one open. Runs under
# Xvfb: bad_datafile.sh DIST_DIR DAT_TOOL
set -u
dist=$1 dat_tool=$2
failures=0
# The bound covers the good file's intro screens (about 12 s plus the animation) on a slow machine.
bound=150
intro_files='vellres/(logo2\.bmp|trellogo\.bmp|allegro\.fli)'

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The game's files opened, in order, from an strace log.
opened_files() { grep -oE 'open(at)?\([^"]*"vellres/[^"]+"' "$1" | grep -oE 'vellres/[^"]+'; }

# Starts the game from a copy of its folder whose vell.dat make_data has prepared, traced for the
# files it opens; sets dir, game (the tracer's pid) and trace.
start_game() {
  local make_data=$1
  dir=$(mktemp -d /tmp/bad-datafile.XXXXXX)
  cp "$dist/vell" "$dir/" && cp -r "$dist/vellres" "$dir/"
  $make_data "$dir/vellres/vell.dat"
  echo "stale line" >"$dir/log.txt"  # the game deletes the log at start
  trace=$dir/trace.txt
  (cd "$dir" && HOME=$dir exec strace -f -qq -e trace=open,openat -o "$trace" \
    timeout -s KILL "$bound" ./vell >"$dir/out.txt" 2>&1) &
  game=$!
}

run_case() {
  local name=$1 make_data=$2
  start_game "$make_data"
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
    fail "$name: vell could not start its display (status 255): $(tr '\n' ' ' <"$dir/out.txt")"
  elif [ "$status" -ge 128 ]; then
    fail "$name: vell ended by signal $((status - 128)) (status $status)"
  elif [ "$(cat "$dir/log.txt" 2>/dev/null)" != $'Not dat file.\r' ]; then
    fail "$name: log.txt holds [$log], not \"Not dat file.\" CR LF"
  elif opened_files "$trace" | grep -qE "$intro_files"; then
    fail "$name: intro files were opened before the refusal: $(opened_files "$trace" | tr '\n' ' ')"
  else
    echo "ok   $name: status $status, log.txt \"Not dat file.\" CR LF, no intro file opened"
  fi
  rm -rf "$dir"
}

# A plain copy of the shipped file (no compression, objects in place), so that header fields lie
# at known offsets: after a chunk's type tag, +4 the stored size, +8 the unpacked size, +12 the
# first field of the object.
plain_copy() { "$dat_tool" -c0 -n0 -s1 "$1" >/dev/null; }
tag_offset() { grep -obUa "$2" "$1" | head -1 | cut -d: -f1; }
put_bytes() { printf '%b' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

truncate_half() { local size; size=$(stat -c %s "$1"); truncate -s $((size / 2)) "$1"; }
truncate_header() { truncate -s 10 "$1"; }
other_kind() { cp "$(dirname "$1")/logo2.bmp" "$1"; }
empty_file() { : >"$1"; }
missing_file() { rm -f "$1"; }
# A FIFO with no writer: an open that waited on it would never return.
fifo() { rm -f "$1" && mkfifo "$1"; }
# The first bitmap's depth, 24, made 25 in its low byte.
depth_byte() { plain_copy "$1" && put_bytes "$1" $(($(tag_offset "$1" 'BMP ') + 13)) '\x19'; }
# The first bitmap's unpacked size made larger than its stored size.
unpacked_larger() { plain_copy "$1" && put_bytes "$1" $(($(tag_offset "$1" 'BMP ') + 8)) '\x7f\x00\x00\x00'; }
midi_division_0() { plain_copy "$1" && put_bytes "$1" $(($(tag_offset "$1" 'MIDI') + 12)) '\x00\x00'; }
midi_track_2gb() { plain_copy "$1" && put_bytes "$1" $(($(tag_offset "$1" 'MIDI') + 14)) '\x7f\xff\xff\xff'; }

run_case truncated-to-half truncate_half
run_case truncated-in-the-header truncate_header
run_case bmp-in-its-place other_kind
run_case empty-file empty_file
run_case missing-file missing_file
run_case fifo fifo
run_case bitmap-depth-one-byte depth_byte
run_case unpacked-larger-than-stored unpacked_larger
run_case midi-division-0 midi_division_0
run_case midi-track-of-2-gb midi_track_2gb

# The good file: once vell.dat has been opened the second time (checked and loaded after the intro
# screens; the library reads the checked file through its descriptor), the order is known and the
# game is stopped.
unchanged() { :; }
start_game unchanged
waited=0
while kill -0 "$game" 2>/dev/null && [ "$waited" -lt $((bound * 5)) ]; do
  [ "$(opened_files "$trace" | grep -c '^vellres/vell\.dat$')" -ge 2 ] && break
  sleep 0.2; waited=$((waited + 1))
done
vell_pid=$(grep -E 'open(at)?\([^"]*"vellres/vell\.dat"' "$trace" | head -1 | cut -d' ' -f1)
[ -n "$vell_pid" ] && kill "$vell_pid" 2>/dev/null
wait "$game"
order=$(opened_files "$trace" | grep -E "^(vellres/vell\.dat|$intro_files)\$" | tr '\n' ' ')
expected='vellres/vell.dat vellres/logo2.bmp vellres/trellogo.bmp vellres/allegro.fli vellres/vell.dat'
expected="$expected "
if [ "$order" = "$expected" ]; then
  echo "ok   good-file: $order"
else
  fail "good-file: the game opened [$order], not [$expected]"
fi
rm -rf "$dir"
[ "$failures" -eq 0 ]
