#!/usr/bin/env bash
# Both programs, each file the library opens by name (allegro.cfg, the language texts, the patch
# set) beside them as a FIFO, a device, a folder, and swapped for a FIFO the moment the program
# first opens it at start-up (run by with_xvfb.sh). For the swap, every open of that name is held
# 0.3 s by strace, so that the swap always lands between the program's own read and any later open
# of the name: the race is lost every time, not now and then. None may wait for ever: a FIFO or a device is
# named on stderr and the program ends with status 1; a folder is passed over as the library passes
# it, and the program runs; after a swap it either names the FIFO (status 1) or runs on the copy it
# checked (status 0). The game plays a short demo under --timedemo and ends; the setup is ended
# with Esc once its window is up. Every run is bounded.
# The patch set that allegro.cfg names ([sound] patches = named.cfg, a patch map) and a patch that
# such a map names (patch.pat, for every instrument) are opened by the library only when music
# first plays: those rows run with sound recorded into a file, and the setup plays its MIDI test.
# Each of those, as a FIFO, a device, a folder, a dangling or looping link, is named in one line on
# stderr and the program runs on without a patch set (status 0); in a race a loop puts the good file
# and a FIFO there in turn while the program starts, RACE_STARTS times, and no start may hang.
set -u
dist=$1
swap_tool=$2
demo=$3
only=${4:-*}
# The setup's frame, scaled to the 800x600 screen.
E2E_PICTURE=800x500+0+50
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder library-files
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
BOUND=60
RACE_STARTS=${RACE_STARTS:-5}
strace -o /dev/null true 2>/dev/null || { echo "FAIL: strace cannot trace here"; exit 1; }

# run PROGRAM FOLDER [SLOW-PATH]: runs PROGRAM of FOLDER there, HOME an empty folder of its own
# (so that each name is looked at in one place only), bounded; sets status and output. The setup, which runs until it is told to end, gets Esc once its window is
# up. With SLOW-PATH every open of that name is held for a while.
run() {
  local program=$1 folder=$2 tracer=()
  # LeakSanitizer cannot run under ptrace: a sanitized build's traced runs go without it.
  [ -n "${3:-}" ] && tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    strace -f -qq -o /dev/null -P "$3" -e trace=openat -e inject=openat:delay_exit=300000)
  if [ "$program" = vell ]; then
    output=$(cd "$folder" && HOME=$work/home timeout "$BOUND" "${tracer[@]}" ./vell --timedemo \
      "$demo" 2>&1 </dev/null)
    status=$?
    [ "$status" = 124 ] && status=running
    return
  fi
  (cd "$folder" && HOME=$work/home exec "${tracer[@]}" ./setup >"$folder/setup.out" 2>&1 </dev/null) &
  pid=$!
  if wait_until "$BOUND" window_or_end "$pid"; then
    # The MIDI test of the Test page, where the setup's library first reads the patch set.
    if [ -n "${sound_test:-}" ] && ! process_ended "$pid"; then
      # shellcheck disable=SC2046 # the point is two words
      click_step $(frame_point 228 43) "Test"
      # shellcheck disable=SC2046
      click_step $(frame_point 160 62) "MIDI" same
    fi
    until_exit "$pid" "$BOUND" "hold_key Escape"
  else
    status=running
  fi
  if [ "$status" = running ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  pid=""
  output=$(cat "$folder/setup.out")
}
window_or_end() { process_ended "$1" || xdotool search --name "Vell Setup" >/dev/null 2>&1; }

# make_kind KIND PATH: what PATH becomes before the start.
make_kind() {
  rm -rf "$2"
  case $1 in
    fifo) mkfifo "$2" ;;
    device) ln -s /dev/zero "$2" ;;
    folder) mkdir -p "$2" ;;
    swap) regular_file "$(basename "$2")" "$2" && mkfifo "$2.fifo" ;;
    dangling) ln -s "$2.missing" "$2" ;;
    looping) ln -s "$(basename "$2")" "$2" ;;
    race) regular_file "$(basename "$2")" "$2" ;;
  esac
}

# race_loop PATH: puts a regular file and a FIFO at PATH in turn, each by a rename, until
# stop_race. A kill would stop the loop but not the cp or mv it runs, which could then still
# write into the next row's fresh folder; the loop is asked to end and waited for instead.
race_loop() {
  regular_file "$(basename "$1")" "$1.good"
  while [ ! -e "$work/race.stop" ]; do
    cp "$1.good" "$1.new" && mv -f "$1.new" "$1"
    rm -f "$1.fifo" && mkfifo "$1.fifo" && mv -f "$1.fifo" "$1"
  done
}
stop_race() {
  touch "$work/race.stop"
  wait "$1" 2>/dev/null
  rm -f "$work/race.stop"
}

# regular_file NAME PATH: a regular file of that name, as the programs accept it, at PATH.
regular_file() {
  case $1 in
    allegro.cfg) printf '[system]\nlanguage = de\n' >"$2" ;;
    default.cfg) cp "$dist/default.cfg" "$2" ;;
    detext.cfg) printf 'language_name = Deutsch\n' >"$2" ;;
    named.cfg) cp "$dist/default.cfg" "$2" ;;
    patch.pat) cp /usr/share/midi/freepats/Tone_000/000_Acoustic_Grand_Piano.pat "$2" ;;
    *) cp "$dist/language.dat" "$2" ;;  # language.dat, and a datafile as patches.dat
  esac
}

# tell_row: "ok" for a row that added no failure.
tell_row() {
  [ "$failures" = "${seen:-0}" ] && echo "ok: $row (status $status)"
  seen=$failures
}

# fresh_row: the folder of a row, a copy of the programs, and an empty HOME.
fresh_row() {
  folder=$work/row
  rm -rf "$folder" "${work:?}/home" && mkdir -p "$folder" "$work/home" && cp -r "$dist"/. "$folder"/
  mkdir -p "$folder/midi"
}

for program in vell setup; do
  for name in allegro.cfg language.dat detext.cfg patches.dat default.cfg midi/default.cfg; do
    for kind in fifo device folder swap; do
      row="$program, $name as a $kind"
      # shellcheck disable=SC2254 # the pattern is meant to match
      case $row in $only) ;; *) continue ;; esac
      fresh_row
      # The language's texts are looked for only when the settings name a language.
      [ "$name" = allegro.cfg ] || printf '[system]\nlanguage = de\n' >"$folder/allegro.cfg"
      path=$folder/$name
      make_kind "$kind" "$path"
      swapper=""
      if [ "$kind" = swap ]; then
        exec {watch}< <(exec "$swap_tool" "$BOUND" "$path" "$path.fifo")
        swapper=$!
        read -r -t "$BOUND" ready <&"$watch" || ready=""
        [ "$ready" = watching ] || { fail "$row: the swap tool did not start"; continue; }
      fi
      run "$program" "$folder" "$([ "$kind" = swap ] && echo "$path")"
      if [ -n "$swapper" ]; then
        kill "$swapper" 2>/dev/null
        exec {watch}<&-
        [ -p "$path" ] || fail "$row: the program never read $name, so nothing was swapped"
      fi
      # Named by its path, or as the setup names the allegro.cfg of its working folder.
      said="$name: not a regular file"
      case $kind:$status in
        *:running) fail "$row: still running after $BOUND s: $output" ;;
        fifo:1 | device:1 | swap:1)
          case $output in *"$said"*) ;; *) fail "$row: status 1 without naming $name: $output" ;; esac ;;
        folder:0 | swap:0) ;;
        *) fail "$row: status $status: $output" ;;
      esac
      tell_row
    done
  done
done

# The patch set that allegro.cfg names, and a patch of such a map.
for program in vell setup; do
  for name in named.cfg patch.pat; do
    # A patch missing or a folder the library leaves out, as it always did.
    kinds="fifo device folder dangling looping race"
    [ "$name" = patch.pat ] && kinds="fifo device race"
    for kind in $kinds; do
      row="$program, $name as a $kind"
      # shellcheck disable=SC2254 # the pattern is meant to match
      case $row in $only) ;; *) continue ;; esac
      fresh_row
      alsa_file_sink "$work/home" "$work/out.raw"
      printf '[system]\nlanguage = de\n[sound]\npatches = %s\n' "$folder/named.cfg" >"$folder/allegro.cfg"
      [ "$name" = named.cfg ] || for i in $(seq 0 127); do echo "$i patch.pat"; done >"$folder/named.cfg"
      path=$folder/$name
      make_kind "$kind" "$path"
      said="$path: "
      starts=1
      racer=""
      if [ "$kind" = race ]; then
        race_loop "$path" &
        racer=$!
        starts=$RACE_STARTS
      fi
      sound_test=1
      for ((start = 1; start <= starts; start++)); do
        run "$program" "$folder"
        [ "$status" = 0 ] || break
        # One line names the path and what became of it; in a race the good file may be read.
        lines=$(grep -cF "$said" <<<"$output")
        [ "$lines" = 1 ] || { [ "$kind" = race ] && [ "$lines" = 0 ]; } || break
      done
      sound_test=""
      [ -n "$racer" ] && stop_race "$racer"
      case $status in
        running) fail "$row: still running after $BOUND s (start $start): $output" ;;
        0) [ "$start" -gt "$starts" ] || fail "$row: $lines lines naming $path: $output" ;;
        *) fail "$row: status $status (start $start): $output" ;;
      esac
      tell_row
    done
  done
done

echo "$failures failures"
[ "$failures" = 0 ]
