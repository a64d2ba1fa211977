#!/usr/bin/env bash
# The game's music is heard out of the box: started from its folder with no settings, the library's
# autodetected MIDI driver finds the patch map default.cfg and the title screen's tune reaches the
# sound device (ALSA recording into a file). Without the map the same run records silence.
# Usage: music_end_to_end.sh DIST_DIR   (run under with_xvfb.sh 800x600x24)
set -u
dist=$1
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
[ -f "$dist/default.cfg" ] || { echo "no patch map in $dist (freepats missing at build time)"; exit 77; }
cp -r "$dist" "$work/game"
mkdir "$work/home"
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "$work/out.raw" \
  > "$work/home/.asoundrc"

# Peak deviation from silence in the last second of the recording (16-bit unsigned stereo).
recent_peak() {
  python3 - "$work/out.raw" <<'PY'
import struct, sys
try:
    data = open(sys.argv[1], 'rb').read()[-44100 * 4:]
except OSError:
    print(0); sys.exit()
n = len(data) // 2
samples = struct.unpack('<%dH' % n, data[:n * 2])
print(max((abs(s - 32768) for s in samples), default=0))
PY
}

cd "$work/game"
HOME="$work/home" ./vell 2>/dev/null &
pid=$!
# The intro screens take about 15 s and make no sound; the tune starts with the title screen.
peak=0
SECONDS=0
while [ $SECONDS -lt 75 ]; do
  kill -0 $pid 2>/dev/null || { echo "the game ended early"; exit 1; }
  peak=$(recent_peak)
  if [ "$peak" -gt 1000 ]; then
    echo "music heard (peak $peak)"
    exit 0
  fi
  sleep 0.25
done
echo "no music within 75 s of the start (last peak $peak)"
exit 1
