#!/usr/bin/env bash
# Both built programs' command lines, without an X display: command_line.sh DIST_DIR VERSION.
# --help and --version print on stdout and exit 0 (1 with one line on stderr when stdout cannot be
# written), a misuse prints one usage line on stderr and exits 2; none of them starts the library,
# deletes log.txt or touches allegro.cfg. Past the command line, neither program starts without a
# display, and each says so in one line.
set -u
dist=$(cd "$1" && pwd)
version=$2
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
work=$(mktemp -d /tmp/vell-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT

# run PROGRAM ARGS...: the program in a folder of its own without DISPLAY, stdout, stderr, status.
run() {
  local program=$1
  shift
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp "$dist/$program" "$work/run/"
  printf 'from an earlier run\r\n' >"$work/run/log.txt"
  printf '[sound]\ndigi_card = 0\n' >"$work/run/allegro.cfg"
  cp "$work/run/allegro.cfg" "$work/allegro.cfg.before"
  (cd "$work/run" && env -u DISPLAY HOME="$work/run" ./"$program" "$@" >"$work/out" 2>"$work/err")
  status=$?
  # A run that got past its command line starts the game, which empties its log.
  [ "$status" -eq 255 ] && return
  [ -f "$work/run/log.txt" ] || fail "$program $*: log.txt was deleted"
  cmp -s "$work/run/allegro.cfg" "$work/allegro.cfg.before" || fail "$program $*: allegro.cfg changed"
}

check_help() {
  local program=$1 name=$2 option
  shift 2
  run "$program" --help
  [ "$status" -eq 0 ] || fail "$program --help: status $status"
  [ -s "$work/err" ] && fail "$program --help wrote on stderr: $(cat "$work/err")"
  head -1 "$work/out" | grep -q "^usage: $name " || fail "$program --help: no usage line: $(head -1 "$work/out")"
  for option in --help --version "$@"; do
    grep -q -- "^  .*${option}[ ,]" "$work/out" || fail "$program --help does not list $option"
  done
  grep -q '^Files' "$work/out" || fail "$program --help names no files"
  grep -q 'allegro.cfg' "$work/out" || fail "$program --help does not name allegro.cfg"
  grep -q '^Environment' "$work/out" || fail "$program --help names no environment variables"
  grep -q 'DISPLAY' "$work/out" || fail "$program --help does not name DISPLAY"
}

check_version() {
  run "$1" --version
  [ "$status" -eq 0 ] || fail "$1 --version: status $status"
  [ "$(cat "$work/out")" = "$2 $version" ] || fail "$1 --version printed '$(cat "$work/out")'"
  [ -s "$work/err" ] && fail "$1 --version wrote on stderr: $(cat "$work/err")"
}

check_misuse() {
  local program=$1 name=$2
  shift 2
  run "$program" "$@"
  [ "$status" -eq 2 ] || fail "$program $*: status $status, expected 2"
  [ -s "$work/out" ] && fail "$program $*: wrote on stdout: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$program $*: stderr is not one line: $(cat "$work/err")"
  grep -q "usage: $name " "$work/err" || fail "$program $*: no usage on stderr: $(cat "$work/err")"
}

check_help vell vell --windowed -w --full-screen --scale --window-size --look
grep -q 'log.txt' "$work/out" || fail "vell --help does not name log.txt"
grep -q 'vellres/' "$work/out" || fail "vell --help does not name vellres/"
# Every key and pad button of the game, read across the help's line breaks.
help_text=$(tr -s ' \n' '  ' <"$work/out")
for control in "P plays" "Pause" "Esc ends a game" "Q goes from" "T shows the ten best games" \
  "M mutes" "9 and 0 turn the volume" "button 1 plays" "button 2 pauses" "button 7 ends a game" \
  "any button ends an intro screen" "Alt+Enter or F11" "Ctrl+Plus and Ctrl+Minus"; do
  grep -qF -- "$control" <<<"$help_text" || fail "vell --help does not name: $control"
done
check_help setup vell-setup --windowed -w --full-screen --scale --window-size --look
grep -q 'keyboard.dat' "$work/out" || fail "setup --help does not name keyboard.dat"
check_version vell vell
check_version setup vell-setup
for args in --bogus -x "-w --bogus" --windowed=yes --help=1 play; do
  # shellcheck disable=SC2086 # each case is split into its words
  check_misuse vell vell $args
done
for args in --bogus --windowed=yes "-w --bogus" --version=2 settings; do
  # shellcheck disable=SC2086
  check_misuse setup vell-setup $args
done
# A value the display options cannot take: one line naming the option and the value, status 2.
for program in vell setup; do
  for args in "--scale 0" "--scale 17" "--scale 2x" "--window-size 800" "--window-size 0x600" \
    "--window-size 800x600x" "--look blurry"; do
    # shellcheck disable=SC2086
    run "$program" $args
    [ "$status" -eq 2 ] || fail "$program $args: status $status, expected 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$program $args: stderr is not one line: $(cat "$work/err")"
    grep -q -- "${args%% *}.*\"${args#* }\"" "$work/err" || fail "$program $args: $(cat "$work/err")"
  done
done

# Output that cannot be written (a full disk) is not a success.
for program in vell setup; do
  for option in --help --version; do
    (cd "$work" && "$dist/$program" "$option" >/dev/full 2>"$work/err")
    status=$?
    [ "$status" -eq 1 ] || fail "$program $option >/dev/full: status $status, expected 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'cannot write the standard output' "$work/err" ||
      fail "$program $option >/dev/full: stderr is not the one line: $(cat "$work/err")"
  done
done

# Without a display, a run that gets past the command line ends at once with one line: the game
# with status 255, the setup with 1.
run vell -w
[ "$status" -eq 255 ] || fail "vell -w without a display: status $status, expected 255"
for program in vell setup; do
  run "$program"
  want=$([ "$program" = vell ] && echo 255 || echo 1)
  [ "$status" -eq "$want" ] || fail "$program without a display: status $status, expected $want"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'needs an X display' "$work/err" ||
    fail "$program without a display: stderr is not the one line: $(cat "$work/err")"
done
echo "PASS"
