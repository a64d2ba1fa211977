#!/usr/bin/env bash
# The built game's demos for real: demo_e2e.sh CASE DIST_DIR DEMO_DIR DAT (the library's dat tool),
# CASE one of
#   bad-input     without DISPLAY: each unreadable demo (a FIFO or a device among them, never waited
#                 on), each place a recording cannot replace and each misuse of the demo options
#                 ends with one line on stderr and status 2, before the library starts
#   timedemo      --timedemo --dump-state of every committed demo (of format version 1, written
#                 before pauses) prints its committed final state, also with vell.dat rewritten by
#                 dat; a demo that runs on after its game is over plays only the game's one second
#                 of catch-up and says what it passed over; a state that cannot be written is
#                 status 1 (needs DISPLAY)
#   record        a session played with xdotool under --record, then --timedemo of the file reaches
#                 the state the recorder reported, and --playdemo shows it and ends by itself, or
#                 at once on Esc (needs DISPLAY)
#   record-fails  --record into a folder that is not there: the game is played, then the failure is
#                 on stderr and the status is 1 (needs DISPLAY)
# Each run uses a copy of the game folder in a scratch folder. Every wait polls with a bound.
set -u
case_name=$1
dist=$(cd "$2" && pwd)
demos=$(cd "$3" && pwd)
dat=$4
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder vell-demo
on_fail() { [ -s "$work/stderr" ] && { echo "--- the game's stderr:" >&2; tail -40 "$work/stderr" >&2; }; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# The game folder with its data, sound into a file through ALSA, and a log of an earlier run.
prepare_folder() {
  mkdir -p "$work/game" "$work/home"
  cp "$dist/vell" "$work/game/"
  cp -r "$dist/vellres" "$work/game/"
  alsa_file_sink "$work/home" "$work/sound.raw"
  printf 'from an earlier run\r\n' >"$work/game/log.txt"
}

# run_game ARGS...: the game in its folder until it ends; stdout, stderr and status kept.
run_game() {
  (cd "$work/game" && HOME="$work/home" ./vell "$@" >"$work/stdout" 2>"$work/stderr")
  status=$?
}

start_game() {
  (cd "$work/game" && HOME="$work/home" exec ./vell "$@" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
}

# The state lines of a --dump-state run (its stdout after the timing line).
dumped_state() { tail -n +2 "$work/stdout"; }

# check_timing STEPS: the one timing line of --timedemo: STEPS steps, at least as many frames, and
# frames per second and milliseconds per frame that agree with the frames and seconds. Each figure
# is judged within the precision it is printed with: the seconds and milliseconds carry three
# decimals and the rate one, so each printed figure stands for a range half a last digit wide on
# either side, and the rate and the milliseconds must lie in the ranges the frames and the
# seconds' range allow.
check_timing() {
  local line
  line=$(head -1 "$work/stdout")
  echo "$line" | grep -Eq '^[0-9]+ steps, [0-9]+ frames in [0-9.]+ s: [0-9.]+ frames/s, [0-9.]+ ms/frame$' ||
    fail "not a timing line: $line"
  echo "$line" | awk -v want="$1" '{ steps = $1; frames = $3; s = $6; fps = $8; ms = $10
    if (steps != want || frames < steps || s <= 0) exit 1
    s_low = s - 0.0005; s_high = s + 0.0005
    if (s_low > 0 && fps - 0.05 > frames / s_low) exit 1
    if (fps + 0.05 < frames / s_high) exit 1
    if (ms + 0.0005 < 1000 * s_low / frames || ms - 0.0005 > 1000 * s_high / frames) exit 1 }' ||
    fail "the timing line does not add up for $1 steps: $line"
}

# The steps a demo holds, from its end line.
demo_steps() { awk '$1 == "end" { print $2 }' "$1"; }

# timedemo_reaches DEMO STEPS STATE WHAT: --timedemo --dump-state of DEMO ends with status 0, times
# STEPS steps and dumps the final state held in the file STATE. Fails with WHAT.
timedemo_reaches() {
  run_game --timedemo "$1" --dump-state
  [ "$status" -eq 0 ] || fail "$4: status $status"
  check_timing "$2"
  dumped_state | diff "$3" - >"$work/diff" ||
    fail "$4: the final state differs from $(basename "$3"): $(cat "$work/diff")"
}

# A picture of the game's datafile, exported by the library's tool to $work/object<index>.png.
export_object() { datafile_png "$dat" "$dist/vellres/vell.dat" "$1" "$work/object$1.png"; }

# region_is REFERENCE REGION same|differs: region WxH+X+Y of the screen matches REFERENCE (at most
# 1% of its pixels differ by more than a 16-bit colour's rounding), or no longer does.
region_is() {
  local size diff
  size=$(($(echo "$2" | cut -dx -f1) * $(echo "$2" | cut -dx -f2 | cut -d+ -f1)))
  kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $1 $3 in $2"
  screenshot -crop "$2" +repage png:"$work/a.png"
  convert "$1" -crop "$2" +repage png:"$work/b.png"
  diff=$(compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
  if [ "$3" = same ]; then [ "$diff" -le $((size / 100)) ]; else [ "$diff" -gt $((size / 100)) ]; fi
}

wait_for_region() {
  wait_until "$1" region_is "$2" "$3" "$4" || fail "region $3 of the screen never became $4 to $2"
}

# press_for_region KEY REFERENCE REGION same|differs: holds KEY until the region is as wanted.
press_for_region() {
  repeat_until "$E2E_SETTLE_SECONDS" "hold_key $1" region_is "$2" "$3" "$4" ||
    fail "region $3 of the screen never became $4 to $2 after $1"
}

# The catcher at left edge LEFT on the field, as the play screen shows it.
catcher_shown() {
  convert "$work/field.png" "$work/catcher.png" -geometry "+$1+565" -composite png:"$work/with_catcher.png"
  region_is "$work/with_catcher.png" "99x34+$1+565" same
}
catcher_at() {
  wait_until "$E2E_SETTLE_SECONDS" catcher_shown "$1" || fail "the catcher never stood at x = $1"
}

# The screen stands still for half a second within 5 s: the game is paused.
stands_still() { E2E_SETTLE_SECONDS=5 wait_settled none; }

# play_session: from the title, a game in which the catcher visits every lane by mouse, then lane
# by lane by keys, then follows the mouse again, is paused by P and resumed by Pause, and is ended
# by Esc; P again for a second game in another lane, ended by Esc; Q back to the title and Esc to
# quit.
play_session() {
  export_object 3
  export_object 10
  export_object 12
  cp "$work/object3.png" "$work/field.png"
  convert "$work/object12.png" -fuzz 3% -transparent '#ff00ff' png:"$work/catcher.png"
  xdotool mousemove 400 300
  wait_for_region 90 "$work/object10.png" 800x360+0+0 same
  press_for_region p "$work/object10.png" 800x360+0+0 differs
  local lane mouse left
  for lane in "100 170" "400 360" "700 540" "400 360" "100 170" "700 540"; do
    read -r mouse left <<<"$lane"
    xdotool mousemove "$mouse" 300
    catcher_at "$left"
  done
  # A press is made again only when the catcher has not moved within 5 s: it was not seen.
  local key
  for lane in "Left 360" "Left 170" "d 360" "Right 540" "a 360"; do
    read -r key left <<<"$lane"
    repeat_until "$E2E_SETTLE_SECONDS" "hold_key $key" catcher_shown "$left" ||
      fail "$key did not move the catcher to x = $left"
  done
  xdotool mousemove 100 300
  catcher_at 170
  # Paused, nothing moves; a P not seen (or seen twice) is made again until the game stands still.
  repeat_until "$E2E_SETTLE_SECONDS" "hold_key p" stands_still || fail "P did not pause the game"
  local paused=$settled
  repeat_until "$E2E_SETTLE_SECONDS" "hold_key Pause" screen_differs "$paused" ||
    fail "Pause did not resume the game"
  press_for_region Escape "$work/field.png" 160x28+300+100 differs
  press_for_region p "$work/field.png" 160x28+300+100 same
  xdotool mousemove 450 300
  catcher_at 360
  press_for_region Escape "$work/field.png" 160x28+300+100 differs
  # Below the best result, which the title shows at its top after a recorded game.
  press_for_region q "$work/object10.png" 800x320+0+40 same
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" != running ] || fail "the game did not quit from the title on Esc"
  pid=""
}

# record_session DEMO: in a fresh game folder, the game under --record DEMO plays that session;
# status is the game's.
record_session() {
  [ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
  prepare_folder
  start_game --record "$1"
  play_session
}

case "$case_name" in
bad-input)
  prepare_folder
  good=$demos/first_miss.demo
  head -3 "$good" >"$work/header"
  mkdir -p "$work/bad"
  {
    printf 'name|text|problem\n'
    printf 'empty||empty file\n'
    printf 'other kind|hello\\n|line 1: not a vell demo (its first line is not "vell-demo 2")\n'
    printf 'other version|vell-demo 3\\nprogram vell 9\\nseed 1\\n|line 1: format version 3; this vell reads versions 1 to 2\n'
    printf 'truncated|@key P\\n5 100\\n|cut off after line 5 (no end line)\n'
    printf 'cut line|@key P\\n5 10|line 5: cut off (no line break at the end of the file)\n'
    printf 'bad seed|vell-demo 1\\nprogram p\\nseed twelve\\n|line 3: the seed does not parse\n'
    printf 'large seed|vell-demo 1\\nprogram p\\nseed 99999999999999999999\\n|line 3: the seed is out of range\n'
    printf 'zero steps|@key P\\n0 100\\nend 0\\n|line 5: step count out of range (steps 1 to 1000000, x -32768 to 32767)\n'
    printf 'x out of range|@key P\\n5 40000\\nend 5\\n|line 5: mouse x out of range (steps 1 to 1000000, x -32768 to 32767)\n'
    printf 'bad line|@key P\\nfive 100\\nend 5\\n|line 5: expected "STEPS X", "key P", "key Esc", "key Pause" or "end STEPS"\n'
    printf 'wrong end|@key P\\n5 100\\nend 6\\n|line 6: the end line counts 6 steps, the lines above hold 5\n'
    printf 'steps while paused|vell-demo 2\\nprogram p\\nseed 1\\nkey P\\nkey Pause\\n5 100\\nend 5\\n|line 6: steps while the game is paused\n'
  } >"$work/table"
  while IFS='|' read -r name text problem; do
    [ "$name" = name ] && continue
    file="$work/bad/${name// /_}.demo"
    if [ "${text:0:1}" = @ ]; then
      { cat "$work/header"; printf "%b" "${text:1}"; } >"$file"
    else
      printf "%b" "$text" >"$file"
    fi
    for option in --playdemo --timedemo; do
      (cd "$work/game" && env -u DISPLAY HOME="$work/home" ./vell "$option" "$file" \
        >"$work/stdout" 2>"$work/stderr")
      status=$?
      [ "$status" -eq 2 ] || fail "$name ($option): status $status, expected 2"
      [ "$(cat "$work/stderr")" = "vell: $file: $problem" ] ||
        fail "$name ($option): stderr is \"$(cat "$work/stderr")\", expected \"vell: $file: $problem\""
      [ -s "$work/stdout" ] && fail "$name ($option): wrote on stdout"
      [ -f "$work/game/log.txt" ] || fail "$name ($option): the game started (log.txt deleted)"
    done
  done <"$work/table"

  missing=$work/bad/none.demo
  (cd "$work/game" && env -u DISPLAY ./vell --timedemo "$missing" 2>"$work/stderr")
  status=$?
  if [ "$status" -ne 2 ] ||
    [ "$(cat "$work/stderr")" != "vell: $missing: cannot open: No such file or directory" ]; then
    fail "missing demo: status $status, stderr $(cat "$work/stderr")"
  fi

  # Names are printed escaped: no byte of a name reaches the terminal as a control, whichever
  # message names it.
  for name in $'line\nbreak.demo' $'\e[31mred\e[0m.demo' $'bell\a\rreturn.demo' $'\xc2\x9bcsi.demo'; do
    hostile=$work/bad/$name
    printf 'hello\n' >"$hostile"
    for option in --timedemo --record; do
      [ "$option" = --record ] && { rm -f "$hostile"; mkfifo "$hostile"; }
      (cd "$work/game" && env -u DISPLAY timeout 20 ./vell "$option" "$hostile" 2>"$work/stderr")
      status=$?
      [ "$status" -eq 2 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] ||
        fail "$(printf %q "$hostile") ($option): status $status, not one line"
      # Every byte of the message but its line end is printable (or part of a UTF-8 letter).
      LC_ALL=C grep -q $'[\x01-\x1f\x7f]' <(head -c -1 "$work/stderr") ||
        LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$work/stderr" &&
        fail "$(printf %q "$hostile") ($option): a control byte reached stderr: $(od -c "$work/stderr")"
    done
    rm -f "$hostile"
  done

  # What is no regular file is never read, and never waited on: each run is bounded.
  mkfifo "$work/bad/fifo.demo"
  for target in "$work/bad/fifo.demo" /dev/zero "$work/bad"; do
    for option in --playdemo --timedemo; do
      (cd "$work/game" && env -u DISPLAY timeout 20 ./vell "$option" "$target" 2>"$work/stderr")
      status=$?
      [ "$status" -eq 2 ] && [ "$(cat "$work/stderr")" = "vell: $target: not a regular file" ] ||
        fail "$target ($option): status $status, stderr $(cat "$work/stderr")"
    done
  done
  # A recording would be renamed over its target at the end: only a regular file is replaced.
  ln -s "$good" "$work/bad/link.demo"
  for target in "$work/bad/fifo.demo" /dev/null "$work/bad/link.demo" "$work/bad"; do
    (cd "$work/game" && env -u DISPLAY timeout 20 ./vell --record "$target" 2>"$work/stderr")
    status=$?
    [ "$status" -eq 2 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
      grep -q '; a demo is written only as a new file or over a regular file$' "$work/stderr" ||
      fail "--record $target: status $status, stderr $(cat "$work/stderr")"
  done
  [ -p "$work/bad/fifo.demo" ] && [ -L "$work/bad/link.demo" ] && [ -c /dev/null ] ||
    fail "a refused recording target was replaced"

  for misuse in "--dump-state" "--dump-state --playdemo $good" "--record x.demo --timedemo $good" \
    "--playdemo $good --timedemo $good" "--timedemo"; do
    # shellcheck disable=SC2086 # the words of each misuse are split on purpose
    (cd "$work/game" && env -u DISPLAY ./vell $misuse >/dev/null 2>"$work/stderr")
    status=$?
    [ "$status" -eq 2 ] || fail "vell $misuse: status $status, expected 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "vell $misuse: stderr is not one line: $(cat "$work/stderr")"
  done
  ;;

timedemo)
  [ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
  prepare_folder
  count=0
  first_version=0
  for demo in "$demos"/*.demo; do
    name=$(basename "$demo" .demo)
    timedemo_reaches "$demo" "$(demo_steps "$demo")" "$demos/$name.state" "$name"
    count=$((count + 1))
    [ "$(head -1 "$demo")" = "vell-demo 1" ] && first_version=$((first_version + 1))
  done
  [ "$count" -ge 4 ] || fail "only $count demos in $demos"
  # Demos written before pauses existed still play: the committed ones are of that version.
  [ "$first_version" -ge 1 ] || fail "no demo of format version 1 in $demos"

  # vell.dat as the player's dat would rewrite it, with its info object: the same game.
  for compression in -c0 -c1; do
    "$dat" "$compression" -w "$work/game/vellres/vell.dat" >/dev/null || fail "dat $compression -w failed"
    timedemo_reaches "$demos/first_miss.demo" "$(demo_steps "$demos/first_miss.demo")" \
      "$demos/first_miss.state" "first_miss with vell.dat rewritten by dat $compression -w"
  done

  # A game that runs on for a million steps after its last try: the frame that loses it runs one
  # second of catch-up (33 steps) more, the rest is passed over and said so.
  { head -3 "$demos/first_miss.demo"; printf 'key P\n1000000 -5\nend 1000000\n'; } >"$work/long.demo"
  run_game --timedemo "$work/long.demo"
  [ "$status" -eq 0 ] || fail "the long demo: status $status"
  played=$(head -1 "$work/stdout" | cut -d' ' -f1)
  [ -n "$played" ] && [ "$played" -lt 10000 ] || fail "the long demo played $played steps"
  grep -qx "vell: $work/long.demo: $((1000000 - played)) steps after the end of a game passed over" \
    "$work/stderr" || fail "the long demo did not say what it passed over: $(cat "$work/stderr")"

  # The state goes nowhere: status 1, and the one line that says so.
  (cd "$work/game" && HOME="$work/home" ./vell --timedemo "$demos/first_miss.demo" --dump-state \
    >/dev/full 2>"$work/stderr")
  status=$?
  [ "$status" -eq 1 ] || fail "--dump-state >/dev/full: status $status, expected 1"
  grep -qx 'vell: cannot write the standard output: No space left on device' "$work/stderr" ||
    fail "--dump-state >/dev/full: no line on stderr: $(cat "$work/stderr")"
  ;;

record)
  recorded=$work/game/session.demo
  record_session "$recorded"
  [ "$status" -eq 0 ] || fail "--record: exit status $status"
  [ -f "$recorded" ] || fail "no demo was written"
  for left in "$recorded".*; do
    [ -e "$left" ] && fail "a temporary file was left: $left"
  done
  grep -c '^key P$' "$recorded" | grep -qx 2 || fail "the demo does not hold two games: $(cat "$recorded")"
  grep -c '^key Esc$' "$recorded" | grep -qx 2 || fail "the demo does not hold two Esc: $(cat "$recorded")"
  [ "$(grep -c '^key Pause$' "$recorded")" -ge 2 ] || fail "the demo does not hold the pause: $(cat "$recorded")"
  steps=$(sed -n 's/^vell: recorded \([0-9]*\) steps into .*; the state at the end:$/\1/p' "$work/stderr")
  if [ -z "$steps" ] || [ "$steps" != "$(demo_steps "$recorded")" ]; then
    fail "the recorder did not report the steps of its demo: $(cat "$work/stderr")"
  fi
  sed -n '/; the state at the end:$/,$p' "$work/stderr" | tail -n +2 >"$work/recorded.state"
  grep -q '^level ' "$work/recorded.state" || fail "no state reported by the recorder"
  # The lanes visited leave their x in the demo: each lane's mouse x is seen by some step, and
  # each lane's middle, where the keys sent the catcher.
  for mouse in 100 400 700 450 157 409 652; do
    grep -Eq "^[0-9]+ $mouse\$" "$recorded" || fail "no step saw x $mouse: $(cat "$recorded")"
  done

  timedemo_reaches "$recorded" "$steps" "$work/recorded.state" "--timedemo of the recording"

  # Watched: the title, then play, the game-over screen (it stands a second or two), and the end by
  # itself.
  start_game --playdemo "$recorded"
  wait_for_region 30 "$work/object10.png" 800x360+0+0 same
  wait_for_region 30 "$work/object10.png" 800x360+0+0 differs
  wait_for_region $((steps / 33 + 60)) "$work/field.png" 160x28+300+100 differs
  wait_exit "$pid" $((steps / 33 + 60))
  [ "$status" = 0 ] || fail "--playdemo: status $status"
  pid=""
  [ -s "$work/stdout" ] && fail "--playdemo wrote on stdout: $(cat "$work/stdout")"

  # Esc ends the watching at once.
  start_game --playdemo "$recorded"
  wait_for_region 30 "$work/object10.png" 800x360+0+0 same
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" = 0 ] || fail "--playdemo stopped by Esc: status $status"
  pid=""
  ;;

record-fails)
  target=$work/missing/session.demo
  record_session "$target"
  [ "$status" -eq 1 ] || fail "a demo that could not be written: status $status, expected 1"
  grep -qx "vell: $target: not written: cannot create a temporary file beside it: No such file or directory" \
    "$work/stderr" || fail "the failure is not on stderr: $(cat "$work/stderr")"
  ;;

*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
