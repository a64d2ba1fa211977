# Helpers of the end-to-end scripts (sourced): screenshots, bounded waits for the screen and for
# processes, real input held long enough for the library's polling, settings lookups, and failing
# with a message and a screenshot.
#
# Every wait polls with a deadline; none relies on a fixed sleep. The bounds only matter when
# something is wrong, so they are generous enough for a loaded 2-core machine:
#   E2E_SETTLE_SECONDS  for the screen to change and settle (default 45)
#   E2E_EXIT_SECONDS    for a program to end once told to (default 30)
# E2E_REGION (WxH+X+Y, default the whole screen) is the part of the screen that the settle waits
# look at: a script leaves out what moves on its own (a scrolling banner or help line).
# E2E_TRANSIENT lists fingerprints (screen_hash) of pictures that are only seen in passing, such as
# the black between two pages; the screen never counts as settled on one of them.
# E2E_FAILURE_SHOT names the screenshot that fail saves (default NAME_failure.png in the working
# directory, NAME the sourcing script's); a script may define on_fail to print more (its program's
# output, the settings file) before fail ends it.
# shellcheck shell=bash disable=SC2034 # settled, status and work are results for the scripts

# The game keeps its best result under XDG_STATE_HOME, else HOME: scripts point HOME at their
# scratch folders, and the player's own state folder stays out of every run.
unset XDG_STATE_HOME

E2E_SETTLE_SECONDS=${E2E_SETTLE_SECONDS:-45}
E2E_EXIT_SECONDS=${E2E_EXIT_SECONDS:-30}
E2E_REGION=${E2E_REGION:-}
E2E_TRANSIENT=${E2E_TRANSIENT:-}
E2E_FAILURE_SHOT=${E2E_FAILURE_SHOT:-$PWD/$(basename "$0" .sh)_failure.png}

# scratch_folder NAME: a fresh folder /tmp/NAME.XXXXXX as work, and pid (the program a script
# runs in the background) empty. At the exit that program, if pid names one, is ended and the
# folder removed, unless keep_work is set (to leave a failed run's files to look at).
scratch_folder() {
  work=$(mktemp -d "/tmp/$1.XXXXXX") || {
    echo "FAIL: no scratch folder in /tmp" >&2
    exit 1
  }
  pid=""
  keep_work=""
  trap remove_scratch_folder EXIT
}
remove_scratch_folder() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$keep_work" ] || rm -rf "$work"
}

# now_us: the wall clock in microseconds.
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo $((10#$t)); }

# A program shown scaled: E2E_PICTURE (WxH+X+Y, default the frame itself at the screen's top left
# corner) is where its frame of E2E_FRAME pixels (WxH, default the setup's 320x200) is on the
# screen. The frame_ helpers take frame pixels and give screen pixels; a frame pixel is shown from
# X + ceil(x * W / frame width) on, as the present maps it.
E2E_FRAME=${E2E_FRAME:-320x200}
E2E_PICTURE=${E2E_PICTURE:-$E2E_FRAME+0+0}
# frame_edge I FRAME_SIZE PICTURE_SIZE ORIGIN: the first screen pixel of frame pixel I.
frame_edge() { echo $(($4 + ($1 * $3 + $2 - 1) / $2)); }
# frame_point X Y: the screen pixel in the middle of frame pixel X, Y.
frame_point() {
  local fw=${E2E_FRAME%x*} fh=${E2E_FRAME#*x} p=${E2E_PICTURE%%+*} o=${E2E_PICTURE#*+}
  local pw=${p%x*} ph=${p#*x} px=${o%+*} py=${o#*+}
  echo "$((px + (2 * $1 + 1) * pw / (2 * fw))) $((py + (2 * $2 + 1) * ph / (2 * fh)))"
}
# frame_region W H X Y: the screen region (WxH+X+Y) that shows that region of the frame.
frame_region() {
  local fw=${E2E_FRAME%x*} fh=${E2E_FRAME#*x} p=${E2E_PICTURE%%+*} o=${E2E_PICTURE#*+}
  local pw=${p%x*} ph=${p#*x} px=${o%+*} py=${o#*+} x0 x1 y0 y1
  x0=$(frame_edge "$3" "$fw" "$pw" "$px") x1=$(frame_edge $(($3 + $1)) "$fw" "$pw" "$px")
  y0=$(frame_edge "$4" "$fh" "$ph" "$py") y1=$(frame_edge $(($4 + $2)) "$fh" "$ph" "$py")
  echo "$((x1 - x0))x$((y1 - y0))+$x0+$y0"
}
# frame_shot FILE: the picture taken back to the frame's size, each frame pixel read in the middle
# of the block that shows it (clear of the seams that the sharp look blends).
frame_shot() { screenshot -crop "$E2E_PICTURE" +repage -sample "$E2E_FRAME!" "$1"; }

# wait_until SECONDS COMMAND...: runs COMMAND in this shell every 0.1 s until it succeeds (status 0)
# or SECONDS have passed (status 1). It is tried once more at the deadline, so a slow last look
# still counts.
wait_until() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  while :; do
    "$@" && return 0
    [ "$(now_us)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# screenshot [CONVERT_OPTION...] OUTPUT: the whole X screen through ImageMagick's convert, e.g.
# screenshot png:shot.png, or screenshot -crop 10x10+0+0 +repage rgb:-.
screenshot() { xwd -root -silent | convert xwd:- "$@"; }

# screen_hash [REGION]: a fingerprint of region WxH+X+Y of the screen (default E2E_REGION, else all).
screen_hash() {
  local region=${1:-$E2E_REGION}
  if [ -n "$region" ]; then
    screenshot -crop "$region" +repage -depth 8 rgb:- | md5sum | cut -c1-32
  else
    screenshot -depth 8 rgb:- | md5sum | cut -c1-32
  fi
}

# black_hash REGION: the fingerprint screen_hash gives for an all-black REGION (WxH+X+Y or WxH).
black_hash() { convert -size "${1%%+*}" xc:black -depth 8 rgb:- | md5sum | cut -c1-32; }

# wait_settled [HASH...]: waits until the screen (E2E_REGION) differs from every HASH given and has
# then not changed for half a second; sets settled to its fingerprint. "none" matches no picture.
# Half a second is needed: the last frames of an easing transition can repeat while it still runs
# and ignores input, and a click made then is lost.
wait_settled() {
  local deadline=$(($(now_us) + E2E_SETTLE_SECONDS * 1000000)) last="" since=0 now t old
  while :; do
    now=$(screen_hash)
    t=$(now_us)
    if [ "$now" != "$last" ]; then
      last=$now
      since=$t
    elif [ $((t - since)) -ge 500000 ]; then
      # shellcheck disable=SC2086 # the list is split into its fingerprints
      for old in "$@" $E2E_TRANSIENT; do [ "$now" = "$old" ] && now=""; done
      if [ -n "$now" ]; then
        settled=$now
        return 0
      fi
    fi
    [ "$t" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# screen_differs HASH: the screen (E2E_REGION) now differs from HASH.
screen_differs() { [ "$(screen_hash)" != "$1" ]; }

# hold_key KEY...: presses each key for 100 ms, long enough for the library's keyboard polling.
hold_key() {
  local k
  # One xdotool process for the press and the release: on a loaded machine a second process can
  # start late enough for the server's autorepeat to press the key again.
  for k in "$@"; do
    xdotool keydown "$k" sleep 0.1 keyup "$k"
  done
}

# click X Y: the pointer to X, Y, then the left button held for 200 ms, which the library sees.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
}

# repeat_until SECONDS INPUT CONDITION...: makes INPUT (a command and its words, such as
# "hold_key p") and waits up to 5 s for CONDITION. The library polls keys and buttons, so on a busy
# machine an input can pass unseen and change nothing: then it is made again, until CONDITION holds
# (status 0) or SECONDS have passed (status 1). Only for inputs that do no more when made again
# after they were seen.
repeat_until() {
  local deadline=$(($(now_us) + $1 * 1000000)) input=$2
  shift 2
  while :; do
    $input
    wait_until 5 "$@" && return 0
    [ "$(now_us)" -lt "$deadline" ] || return 1
  done
}

# changes_screen BEFORE INPUT: makes INPUT (as repeat_until does, for 15 s at most) until the screen
# differs from the fingerprint BEFORE, then waits until the new picture has settled (settled is set
# to it); status 1 when either did not happen.
changes_screen() { repeat_until 15 "$2" screen_differs "$1" && wait_settled "$1"; }

# click_step X Y WHAT [same]: waits until the screen stands still, clicks at X, Y and waits until
# the picture the click brings has settled (settled is set to it); a click that changed nothing is
# made again. With "same" the click may bring no change and is made once. Fails with WHAT.
click_step() {
  local before
  xdotool mousemove "$1" "$2"
  wait_settled none || fail "the screen did not stand still before clicking at $1,$2 ($3)"
  before=$settled
  if [ "${4:-}" = same ]; then
    click "$1" "$2"
    wait_settled none || fail "the screen did not stand still after clicking at $1,$2 ($3)"
    return 0
  fi
  changes_screen "$before" "click $1 $2" || fail "nothing changed after clicking at $1,$2 ($3)"
}

# focus_rim X1 X2 Y [SCALE]: the row Y from X1 to X2 is the dotted rim that the library draws inside a
# button that has the focus (at least every fourth pixel changes colour). With SCALE the
# coordinates are the frame's, shown SCALE times its size at the screen's top left corner, and the
# middle pixel of each block is read.
focus_rim() {
  local changes n=${4:-1}
  changes=$(screenshot -crop "$((($2 - $1) * n))x1+$(($1 * n))+$(($3 * n + n / 2))" +repage \
    -depth 8 rgb:- | python3 -c '
import sys
n = int(sys.argv[1])
d = sys.stdin.buffer.read()
px = [d[i:i + 3] for i in range(0, len(d), 3)][n // 2::n]
print(sum(a != b for a, b in zip(px, px[1:])))' "$n")
  [ "$changes" -ge $((($2 - $1) / 4)) ]
}

# wait_exit PID [SECONDS]: waits, bounded (default E2E_EXIT_SECONDS), for the child PID of this
# shell to end and sets status to its exit status; status is "running" when it did not end.
process_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_exit() {
  if wait_until "${2:-$E2E_EXIT_SECONDS}" process_ended "$1"; then
    wait "$1"
    status=$?
  else
    status=running
  fi
}

# until_exit PID SECONDS INPUT: makes INPUT (as repeat_until does) until the program PID, a child of
# this shell, ends, for SECONDS at most; status is set as by wait_exit. Made again, the input
# reaches a program that is ending anyway.
until_exit() {
  repeat_until "$2" "$3" process_ended "$1"
  wait_exit "$1" 0
}

# cfg_value FILE SECTION KEY: the value of KEY in [SECTION] of a settings file as the library
# writes it ("key = value"); nothing when the key is not there.
cfg_value() {
  awk -v s="[$2]" -v k="$3" '/^\[/ { in_s = ($0 == s) }
    in_s && $1 == k { sub(/^[^=]*= */, ""); print; exit }' "$1"
}

# alsa_file_sink HOME RAW: a .asoundrc in HOME whose default device records all that is played into
# RAW (interleaved 16-bit stereo frames), over the null device: these machines have no sound card.
alsa_file_sink() {
  printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "$2" >"$1/.asoundrc"
}

# freepats_beside DIR: Debian's freepats patch set as DIR/default.cfg, where the library's wavetable
# driver looks for it beside the program. The driver reads the patch files relative to the index
# file (it passes over its "dir" line), so the patch folders are linked in beside it.
freepats_beside() {
  cp /etc/timidity/freepats.cfg "$1/default.cfg" &&
    ln -s /usr/share/midi/freepats/Tone_000 /usr/share/midi/freepats/Drum_000 "$1/"
}

# datafile_png DAT DATAFILE INDEX PNG: object INDEX of DATAFILE (counted from 0 in the order the
# library's dat tool DAT lists them) exported by that tool into the folder "export" beside PNG and
# converted to the picture PNG.
datafile_png() {
  local folder name
  folder=$(dirname "$4")/export
  mkdir -p "$folder"
  name=$("$1" -l "$2" 2>/dev/null | grep '^- ' | sed -n "$(($3 + 1))p" | awk '{print $4}')
  [ -n "$name" ] || fail "object $3 of $2 has no name to export it by"
  "$1" "$2" -e "$name" -o "$folder/" >/dev/null || fail "dat could not export object $3 ($name)"
  convert "$folder/$name."* png:"$4"
}

# failure_shot: saves the screen to E2E_FAILURE_SHOT (once a run) and says where.
failure_shot() {
  [ -n "${DISPLAY:-}" ] && [ -z "${e2e_shot_taken:-}" ] || return 0
  e2e_shot_taken=yes
  screenshot "png:$E2E_FAILURE_SHOT" 2>/dev/null && echo "screen at the failure: $E2E_FAILURE_SHOT" >&2
}

# fail MESSAGE: ends the test with MESSAGE, after the screenshot and the script's on_fail.
fail() {
  echo "FAIL: $*" >&2
  failure_shot
  declare -F on_fail >/dev/null && on_fail
  exit 1
}
