#!/usr/bin/env bash
# The built setup in a folder of its own, driven with real input on the X server by clicks where
# its buttons are drawn:
# - with PAGES_SHOTS, first every page and alert: the driver lists, the parameter dialog and the
#   file selector, the sound test's failure, the detected hardware and the test page, the Locale
#   and Joystick pages with the joystick's error and its test screen, the Mouse page, then a click
#   on every button of the main menu, and the two kinds of box that tell a save that failed;
#   Just Exit leaves the file as it was;
# - then Locale -> United Kingdom and Francais -> OK, Mouse -> OK, Save and Exit: allegro.cfg must
#   hold the layout and the language in [system] and the mouse type in [mouse].
# After each step, once the picture has settled with the pointer parked at the frame's pixel
# (2, 166), the picture is saved, taken back to the frame's size, as PAGES_SHOTS/NN-STEP.png.
# With DAT (the library's dat tool), keyboard.dat and language.dat are first rewritten by it, as a
# player would: with its hidden info object and properties, objects sorted by name.
# E2E_PICTURE tells where the frame is on the screen and PAGES_OPTIONS (words apart by commas)
# the setup's display options; pages_at_sizes.sh runs this at each size of its table.
# Usage (under with_xvfb.sh): pages_end_to_end.sh DIST_DIR [DAT]
set -u
dist=$1
dat=${2:-}
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"  # a failure leaves its screenshot in the working directory
scratch_folder input-e2e
cp "$dist/setup" "$dist/keyboard.dat" "$dist/language.dat" "$work/"
cd "$work" || exit 1
export HOME=$work XDG_CONFIG_HOME=$work/config
IFS=, read -r -a options <<<"${PAGES_OPTIONS:-}"
if [ -n "$dat" ]; then
  "$dat" -c1 -w keyboard.dat >/dev/null && "$dat" -c0 -w language.dat >/dev/null || fail "dat -w failed"
  grep -q GrabberInfo keyboard.dat || fail "dat wrote no info object"
fi
on_fail() {
  [ -f output.txt ] && grep -v '^ALSA lib' output.txt >&2
}

# The screen between the banner and the help line, which scroll on their own; the black between two
# pages is only seen in passing.
E2E_REGION=$(frame_region 320 164 0 20)
black=$(black_hash "$E2E_REGION")
E2E_TRANSIENT=$black

# The pointer waits for each picture at the frame's pixel (2, 166), left of every button, list and
# box, so that it gives no object the focus and stands where a comparison can leave it out.
# The pointer is parked again first, by way of the pixel beside its place: a motion made while a
# page comes in is at times not taken in until the pointer moves again.
shot_count=0
save_shot() {
  [ -n "${PAGES_SHOTS:-}" ] || return 0
  to 2 166
  wait_settled none || fail "the picture after $1 did not settle with the pointer parked"
  shot_count=$((shot_count + 1))
  frame_shot "$PAGES_SHOTS/$(printf %02d "$shot_count")-$1.png"
}

# to X Y: the pointer onto the frame's pixel X, Y by way of the screen pixel beside it, so that the
# setup sees a motion even when the pointer was there already.
to() {
  local p
  p=$(frame_point "$1" "$2")
  xdotool mousemove $((${p% *} + 1)) "${p#* }" mousemove "${p% *}" "${p#* }"
}

# click_parked X Y: the left button held at the frame's pixel X, Y long enough for the library to
# see it, and the pointer parked a tenth of a second after it is up: a pointer left on a page that
# comes in gives the object under it the focus, at one size and not at another, as the page starts
# before or after it leaves. A button reads the pointer once more after the release: a pointer gone
# at once can take the click away, as no hand does.
click_parked() {
  local p
  p=$(frame_point 2 166)
  to "$1" "$2"
  xdotool sleep 0.1 mousedown 1 sleep 0.2 mouseup 1 sleep 0.1 mousemove "${p% *}" "${p#* }"
}

# step NAME X Y [LX LY]: a click on the frame's pixel X, Y. The pointer goes there first, which
# gives the object there the focus, and back to its parking place; then the click is made and the
# pointer parked at once. Once the picture has settled, a click that changed nothing, which leaves
# it as it was between the two, is made again. With LX LY, a click whose work takes a while (the
# sound drivers' start) has brought its picture once the frame's pixel LX, LY is lit: the border of
# the alert's button or of the page's first button, where the menu is dark. The picture the click
# brought is saved.
step() {
  local before
  to "$2" "$3"
  wait_settled none || fail "the screen did not stand still with the pointer on $1"
  to 2 166
  wait_settled none || fail "the screen did not stand still before $1"
  before=$settled
  for _ in 1 2 3; do
    click_parked "$2" "$3"
    [ $# -lt 5 ] || wait_until 15 lit "$4" "$5" || [ "$(screen_hash "$E2E_REGION")" != "$before" ] || continue
    wait_settled none || fail "the picture after $1 did not settle"
    [ "$settled" != "$before" ] && break
  done
  [ "$settled" != "$before" ] || fail "nothing changed after three clicks on $1"
  [ $# -lt 5 ] || lit "$4" "$5" || fail "the click on $1 did not bring its alert or page"
  save_shot "$1"
}

# lit X Y: the frame's pixel X, Y is drawn brighter than dark grey.
lit() {
  local rgb
  rgb=$(screenshot -crop "1x1+$(frame_point "$1" "$2" | tr ' ' +)" +repage -depth 8 rgb:- | od -An -tu1)
  # shellcheck disable=SC2086 # the three numbers
  set -- $rgb
  [ $(($1 + $2 + $3)) -gt 300 ]
}

# choose NAME X Y LEFT: a click on an entry of a list at the frame's pixel X, Y, which selects it:
# the entry's row is then drawn light at the list's left edge LEFT. A list takes the entry where
# the pointer is once the button is up, so the pointer stays there until the row is lit, and is
# parked then.
choose() {
  to "$2" "$3"
  wait_settled none || fail "the screen did not stand still with the pointer on $1"
  repeat_until 15 "click $(frame_point "$2" "$3")" lit "$4" "$3" || fail "the click on $1 selected nothing"
  to 2 166
  wait_settled none || fail "the picture after $1 did not settle"
  save_shot "$1"
}

# The pointer is moved once the menu is up: until the first motion that the setup sees, the
# library has it in the middle of the frame.
start_setup() {
  ./setup "${options[@]}" >output.txt 2>&1 &
  pid=$!
  wait_settled "$black" || fail "the main menu did not come up"
  to 2 166
  wait_settled none || fail "the main menu did not settle"
  save_shot "$1"
}

# ends_with INPUT WHAT STATUS: the setup ended by INPUT within 30 s, with STATUS.
ends_with() {
  until_exit "$pid" 30 "$1"
  [ "$status" != running ] || fail "the setup did not exit after $2"
  pid=""
  [ "$status" = "$3" ] || fail "the setup exited with status $status after $2, not $3"
}

every_page() {
  # The sound drivers record into a file; the test asks for more voices than the library mixes,
  # so that it fails until Autodetect has cleared that; the patch set's file is one in a system
  # folder, whose listing in the file selector is the same at every run.
  alsa_file_sink "$work" "$work/out.raw"
  freepats_beside "$work" || fail "no freepats patch set"
  printf '[sound]\ndigi_card = ALSA\ndigi_voices = 65\nmidi_card = DIGI\npatches = %s\n' \
    /etc/timidity/freepats.cfg >allegro.cfg
  start_setup menu

  step midi-page 227 71
  step parameters 91 144       # OK on DIGMID, the current driver
  step patches-cleared 143 90  # the set patch file's box: emptied
  step file-selector 143 90    # the empty box: the file selector at the remembered file
  step file-selector-cancel 207 170
  step parameters-cancel 227 154
  step digital-page 91 71
  step digital-cancel 227 144
  step test-failed 227 43 140 133
  step test-failed-ok 160 133
  step detected-hardware 91 43 140 133
  step detected-hardware-ok 160 133
  step test-page 227 43 220 62
  step test-exit 160 136
  step locale-page 91 99
  step locale-cancel 227 144
  step joystick-page 227 99
  choose analogue-joystick 160 50 52
  step joystick-error 91 144 140 133
  step joystick-error-ok 160 133
  step joystick-page-again 227 99
  step joystick-test-screen 91 144  # OK on No joystick
  step joystick-test-end 160 100
  step mouse-page 91 127
  step mouse-ok 91 144

  # Every button of the main menu answers where it is drawn after the Mouse page.
  step after-mouse-autodetect 91 43 140 133
  step after-mouse-autodetect-ok 160 133
  step after-mouse-test 227 43 220 62
  step after-mouse-test-exit 160 136
  local name x y
  while read -r name x y; do
    step "after-mouse-$name" "$x" "$y"
    step "after-mouse-$name-cancel" 227 144
  done <<<"digital 91 71
midi 227 71
locale 91 99
joystick 227 99
mouse 91 127"

  # A settings file that the library's reader would never finish: four lines, in the setup's own
  # box; a folder in its place: three, in the library's alert.
  printf '# \375\200\200\200\200\200\n' >allegro.cfg
  cp allegro.cfg hangs.cfg
  step save-hangs 91 155
  step save-hangs-ok 159 140
  cmp -s hangs.cfg allegro.cfg || fail "the failed save changed allegro.cfg"
  rm allegro.cfg && mkdir allegro.cfg
  step save-folder 91 155
  step save-folder-ok 160 133
  # A save that failed is told by the status of the exit.
  ends_with "click $(frame_point 228 155)" "Just Exit" 1
  rmdir allegro.cfg
}

[ -n "${PAGES_SHOTS:-}" ] && every_page

printf '[graphics]\nkept = yes\n' >allegro.cfg
rm -f .asoundrc
start_setup locale-menu
# Each click waits for what it shows: a page, the main menu back, a moved selection. The wait also
# keeps two clicks from making one double click.
step locale 91 99
choose united-kingdom 70 99 10 # in the keyboard list scrolled to United States
choose francais 230 115 168   # below Deutsch, English and Espanol
step locale-ok 91 149
step mouse 91 127
step mouse-only-type 91 147  # OK on the Mouse page, on the only type
ends_with "click $(frame_point 91 155)" "Save and Exit" 0

result=0
check() {
  local got
  got=$(cfg_value allegro.cfg "$1" "$2")
  [ "$got" = "$3" ] || { echo "FAIL: [$1] $2 is '$got', not '$3'" >&2; result=1; }
}
check system keyboard UK
check system language FR
check mouse mouse XWIN
check graphics kept yes
[ $result -eq 0 ] || cat allegro.cfg >&2
exit $result
