#!/usr/bin/env bash
# The setup's pages and alerts at each size of the table below, every size under an X server of its
# own and all at once: pages_end_to_end.sh drives each with the same clicks where the buttons are
# drawn and saves the picture after every step, taken back to the frame's size. Every run must pass,
# and each step's picture at every size must be the one at 1x, the setup on a screen of its own
# size, pixel for pixel between the banner and the help line (which scroll on their own) but for
# the corner where the pointer waits, which is drawn at the desktop's size. The steps after the Mouse
# page show pictures different from each other: every click there opened its own page or alert.
# Usage: pages_at_sizes.sh DIST_DIR
set -u
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder input-sizes

# name  X screen      the setup's options (apart by commas)  where its picture is
SIZES="1x   320x200x24   -                                      320x200+0+0
2x   1920x1080x24 --windowed,--scale,2                   640x400+0+0
5x   1920x1080x24 --windowed,--scale,5                   1600x1000+0+0
full 1920x1080x24 --full-screen                          1728x1080+96+0"

runs=()
while read -r name screen opts picture; do
  mkdir -p "$work/$name"
  [ "$opts" = - ] && opts=""
  PAGES_SHOTS=$work/$name PAGES_OPTIONS=$opts E2E_PICTURE=$picture \
    E2E_FAILURE_SHOT=$PWD/pages_${name}_failure.png \
    "$here/../support/with_xvfb.sh" "$screen" "$here/pages_end_to_end.sh" "$dist" \
    >"$work/$name.log" 2>&1 &
  runs+=("$name:$!")
done <<<"$SIZES"

# A run that failed is told with its messages; the pictures it saved before are compared all the
# same, so that one test run tells every size's faults.
failures=0
for run in "${runs[@]}"; do
  if ! wait "${run#*:}"; then
    echo "FAIL: the pages at ${run%%:*}:" >&2
    grep -v '^ALSA lib' "$work/${run%%:*}.log" >&2
    failures=$((failures + 1))
  fi
done

# The part of a picture that is compared: rows 20 to 183, the pointer's corner blacked out.
compared() { convert "$1" -crop 320x164+0+20 +repage -fill black -draw 'rectangle 0,140 23,163' "$2"; }
shots=("$work"/1x/*.png)
steps=${#shots[@]}
for shot in "$work"/1x/*.png; do
  step=$(basename "$shot")
  compared "$shot" "$work/a.png"
  for name in 2x 5x full; do
    [ -f "$work/$name/$step" ] || continue
    compared "$work/$name/$step" "$work/b.png"
    differ=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)
    if [ "$differ" != 0 ]; then
      cp "$shot" "$PWD/pages_1x_$step"
      cp "$work/$name/$step" "$PWD/pages_${name}_$step"
      echo "FAIL: $name: ${step%.png} differs from 1x in $differ pixels (pages_1x_$step, pages_${name}_$step)" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" = 0 ] || exit 1
[ "$steps" -ge 40 ] || fail "only $steps pictures at 1x"

# After the Mouse page: the menu, and each button's page or alert, all different.
previous=()
for page in mouse-ok after-mouse-autodetect after-mouse-test after-mouse-digital after-mouse-midi \
  after-mouse-locale after-mouse-joystick after-mouse-mouse; do
  compared "$(echo "$work"/1x/*-"$page".png)" "$work/$page.c.png"
  for other in "${previous[@]}"; do
    differ=$(compare -metric AE "$work/$page.c.png" "$work/$other.c.png" null: 2>&1)
    [ "$differ" != 0 ] || fail "the picture after $page is the one after $other"
  done
  previous+=("$page")
done
echo "PASS: $steps steps, the same at every size"
