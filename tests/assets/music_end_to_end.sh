#!/usr/bin/env bash
# The game's music is heard out of the box: started from its folder with no settings, the library's
# autodetected MIDI driver finds the patch map default.cfg and the title screen's tune reaches the
# sound device (ALSA recording into a file). Without the map the same run records silence.
# Usage: music_end_to_end.sh DIST_DIR   (run under with_xvfb.sh 800x600x24)
set -u
dist=$1
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
[ -f "$dist/default.cfg" ] || { echo "no patch map in $dist (freepats missing at build time)"; exit 77; }
cp -r "$dist" "$work/game"
mkdir "$work/home"
alsa_file_sink "$work/home" "$work/out.raw"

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
music_heard() {
  process_ended "$pid" && fail "the game ended early"
  peak=$(recent_peak)
  [ "$peak" -gt 1000 ]
}
wait_until 75 music_heard || fail "no music within 75 s of the start (last peak $peak)"
echo "music heard (peak $peak)"
