#!/usr/bin/env bash
# The built setup in a folder of its own, driven with real input on the X server:
# Locale -> United Kingdom and Francais -> OK, Mouse -> OK, Save and Exit; then allegro.cfg must hold
# the layout and the language in [system] and the mouse type in [mouse].
# With DAT (the library's dat tool), keyboard.dat and language.dat are first rewritten by it, as a
# player would: with its hidden info object and properties, objects sorted by name.
# Usage (under with_xvfb.sh 320x200x24): pages_end_to_end.sh DIST_DIR [DAT]
set -u
dist=$1
dat=${2:-}
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"  # a failure leaves its screenshot in the working directory
dir=$(mktemp -d /tmp/input-e2e.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
cp "$dist/setup" "$dist/keyboard.dat" "$dist/language.dat" "$dir/"
cd "$dir"
export HOME=$dir
if [ -n "$dat" ]; then
  "$dat" -c1 -w keyboard.dat >/dev/null && "$dat" -c0 -w language.dat >/dev/null || fail "dat -w failed"
  grep -q GrabberInfo keyboard.dat || fail "dat wrote no info object"
fi
printf '[graphics]\nkept = yes\n' >allegro.cfg

# The screen between the banner and the help line, which scroll on their own; the black between two
# pages is only seen in passing.
E2E_REGION=320x160+0+20
black=$(black_hash "$E2E_REGION")
E2E_TRANSIENT=$black

./setup >/dev/null 2>&1 &
pid=$!
wait_settled "$black" || fail "the main menu did not come up"

# Each click waits for what it shows: a page, the main menu back, a moved selection. The wait also
# keeps two clicks from making one double click.
click_step 91 99 "Locale"
click_step 70 99 "United Kingdom, in the keyboard list scrolled to United States"
click_step 230 115 "Francais, below Deutsch, English and Espanol"
click_step 91 149 "OK on the Locale page"
click_step 91 127 "Mouse"
click_step 91 147 "OK on the Mouse page, on the only type"
until_exit "$pid" 30 "click 91 155" # Save and Exit
[ "$status" != running ] || fail "the setup did not exit"
pid=""
[ "$status" = 0 ] || fail "the setup exited with status $status"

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
