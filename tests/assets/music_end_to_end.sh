#!/usr/bin/env bash
# The game's music is heard out of the box and never stops by itself: started from its folder with
# no settings, the library's autodetected MIDI driver finds the patch map default.cfg and the tune
# reaches the sound device (ALSA recording into a file). RUNS games (default 1) play at once, each
# in a window of its own with its own recording, half of them from the start through the intro to
# the title screen's tune, half on a recorded demo, whose play starts the tune at once with the
# play's sounds over it. Each recording must go on for 30 s of sound after the tune started, with
# no silence longer than the tune's own rests (2 s), and the game still running. The recording
# holds what the library mixed, in the order it was written: time is read from its length.
# Without the map the same run records silence.
# Usage: music_end_to_end.sh DIST_DIR [RUNS]   (run under with_xvfb.sh)
set -u
dist=$(cd "$1" && pwd)
runs=${2:-1}
demo=$(cd "$(dirname "$0")/../replay" && pwd)/marathon.demo
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder vell-music
[ -f "$dist/default.cfg" ] || { echo "no patch map in $dist (freepats missing at build time)"; exit 77; }
pids=()
kind=()
remove_games() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  remove_scratch_folder
}
trap remove_games EXIT

# The recording of run N, read as 16-bit unsigned stereo at 44100 Hz in blocks of 10 ms: "sound"
# once the tune has played 30 s, "silence S" when it had S seconds of silence after the tune
# started, else the seconds recorded since it started ("waiting" before it did).
FRAME_BYTES=4 RATE=44100
judge() {
  python3 - "$work/run$1/out.raw" "$RATE" <<'PY'
import array, sys
path, rate = sys.argv[1], int(sys.argv[2])
samples = array.array('H')
try:
    with open(path, 'rb') as f:
        data = f.read()
except OSError:
    data = b''
samples.frombytes(data[:len(data) // 4 * 4])
block = rate // 100 * 2  # 10 ms of stereo samples
blocks = len(samples) // block
start = None
silent = longest = 0
for b in range(blocks):
    chunk = samples[b * block:(b + 1) * block]
    loud = max(chunk) - 32768 > 200 or 32768 - min(chunk) > 200
    if start is None:
        if not loud:
            continue
        start = b
    if b - start >= 3000:
        break
    silent = 0 if loud else silent + 1
    longest = max(longest, silent)
if start is None:
    print('waiting')
elif longest > 200:
    print('silence %.2f' % (longest / 100))
elif blocks - start >= 3000:
    print('sound')
else:
    print('%.2f' % ((blocks - start) / 100))
PY
}

for n in $(seq 1 "$runs"); do
  mkdir -p "$work/run$n/home"
  cp -r "$dist" "$work/run$n/game"
  alsa_file_sink "$work/run$n/home" "$work/run$n/out.raw"
  args=(--windowed --scale 1)
  [ $((n % 2)) = 0 ] && args+=(--playdemo "$demo")
  kind[n]=${args[*]}
  (cd "$work/run$n/game" && HOME="$work/run$n/home" exec ./vell "${args[@]}" >../output.txt 2>&1) &
  pids+=($!)
done

# Every run is looked at in turn until each has its 30 s of music: one that ended, fell silent,
# had no tune in 90 s of recording (the intro takes about 35) or whose recording stood still for
# 20 s of waiting fails. A recording is read once it is long enough to hold 30 s.
declare -A verdict size since
pending=$runs
deadline=$(($(now_us) + 240 * 1000000))
while [ "$pending" -gt 0 ]; do
  for n in $(seq 1 "$runs"); do
    [ "${verdict[$n]:-}" = sound ] && continue
    process_ended "${pids[n - 1]}" && fail "run $n (${kind[n]}) ended before 30 s of music: $(cat "$work/run$n/output.txt")"
    now=$(stat -c %s "$work/run$n/out.raw" 2>/dev/null || echo 0)
    if [ "$now" != "${size[$n]:-}" ]; then
      size[$n]=$now since[$n]=$(now_us)
    elif [ $(($(now_us) - since[$n])) -gt 20000000 ]; then
      fail "run $n (${kind[n]}): the recording stopped at $((now / FRAME_BYTES / RATE)) s ($now bytes)"
    fi
    [ "$now" -ge $((30 * RATE * FRAME_BYTES)) ] || continue
    got=$(judge "$n")
    case $got in
      sound) verdict[$n]=sound pending=$((pending - 1)) && kill "${pids[n - 1]}" ;;
      silence*) fail "run $n (${kind[n]}): $got s of silence after the tune started" ;;
      waiting) [ "$now" -lt $((90 * RATE * FRAME_BYTES)) ] || fail "run $n (${kind[n]}): no music in 90 s" ;;
    esac
  done
  [ "$(now_us)" -lt "$deadline" ] || fail "not every run had 30 s of music within 240 s"
  sleep 0.5
done
echo "music for 30 s in each of $runs runs"
