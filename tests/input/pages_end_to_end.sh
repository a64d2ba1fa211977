#!/usr/bin/env bash
# The built setup in a folder of its own, driven with real input on the X server:
# Locale -> United Kingdom and Francais -> OK, Mouse -> OK, Save and Exit; then allegro.cfg must hold
# the layout and the language in [system] and the mouse type in [mouse].
# Usage (under with_xvfb.sh 320x200x24): pages_end_to_end.sh DIST_DIR
set -u
dist=$1
out=$PWD  # a failure leaves its screenshot here
dir=$(mktemp -d /tmp/input-e2e.XXXXXX)
trap 'kill -9 $pid 2>/dev/null; rm -rf "$dir"' EXIT
cp "$dist/setup" "$dist/keyboard.dat" "$dist/language.dat" "$dir/"
cd "$dir"
export HOME=$dir
printf '[graphics]\nkept = yes\n' >allegro.cfg

fail() { echo "FAIL: $*" >&2; xwd -root -silent | convert xwd:- "$out/pages_end_to_end_failure.png"; exit 1; }

# Fingerprint of the screen between the banner and the help line, which scroll on their own.
shot() { xwd -root -silent | convert xwd:- -crop 320x160+0+20 +repage -depth 8 rgb:- | md5sum | cut -c1-32; }
black=$(convert -size 320x160 xc:black -depth 8 rgb:- | md5sum | cut -c1-32)

# Waits until the screen differs from $1 and has not changed over four more looks (about half a
# second): the last frames of an easing transition can repeat while it still runs and ignores input.
settle_after() {
  local before=$1 last="" now same=0
  for _ in $(seq 1 150); do
    now=$(shot)
    if [ "$now" != "$before" ] && [ "$now" != "$black" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      if [ $same -ge 4 ]; then
        screen=$now
        return 0
      fi
    else
      same=0
    fi
    last=$now
    sleep 0.05
  done
  return 1
}

# A click as the library sees one: button down and up 200 ms apart.
click() { xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.2 mouseup 1; }

# Clicks and waits for what the click shows: a page, the main menu back, a moved selection. The
# wait also keeps two clicks from making one double click.
step() {
  click "$1" "$2"
  settle_after "$screen" || fail "no change after: $3"
}

./setup >/dev/null 2>&1 &
pid=$!
settle_after "$black" || fail "the main menu did not come up"

step 91 99 "Locale"
step 70 99 "United Kingdom, in the keyboard list scrolled to United States"
step 230 115 "Francais, below Deutsch, English and Espanol"
step 91 149 "OK on the Locale page"
step 91 127 "Mouse"
step 91 147 "OK on the Mouse page, on the only type"
click 91 155                      # Save and Exit
for _ in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the setup did not exit"
wait $pid || fail "the setup exited with status $?"

# Reads a key of a section from the written file.
value() { awk -v s="[$1]" -v k="$2" '/^\[/ {in_s = ($0 == s)} in_s && $1 == k {sub(/^[^=]*= */, ""); print; exit}' allegro.cfg; }
status=0
check() {
  local got
  got=$(value "$1" "$2")
  [ "$got" = "$3" ] || { echo "FAIL: [$1] $2 is '$got', not '$3'" >&2; status=1; }
}
check system keyboard UK
check system language FR
check mouse mouse XWIN
check graphics kept yes
[ $status -eq 0 ] || cat allegro.cfg >&2
exit $status
