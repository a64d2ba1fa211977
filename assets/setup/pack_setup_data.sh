#!/usr/bin/env bash
# Makes the setup's datafile as C source: the generator's files packed by dat, converted by dat2c.
# usage: pack_setup_data.sh generator unifont.hex output-folder dat dat2c
set -euo pipefail
generator=$(realpath "$1")
unifont=$(realpath "$2")
out=$3
dat=$4
dat2c=$5
mkdir -p "$out"
cd "$out"
rm -f setup_data.dat setup_data.c
"$generator" . "$unifont"

# One object per call, in index order; no names or properties are kept.
pack() { "$dat" -n0 -s2 -c0 setup_data.dat "$@" >/dev/null; }
pack -bpp 8 -t BMP -a background.bmp
pack -t FONT -a font.txt
pack -t PAL -a background.bmp
pack -t MIDI -a test_tune.mid
pack -t SAMP -a test_chime.wav
"$dat2c" -n setup_data -o setup_data.c setup_data.dat >/dev/null

# dat2c stores a sample's priority as 0; a loaded sample has 128, the middle of the range.
sed -i '/^static SAMPLE /{n;s|^\( *[0-9]*, [0-9]*, [0-9]*, \)0, /\* bits, stereo, freq \*/$|\1128, /* bits, stereo, freq, priority */|}' setup_data.c
grep -q '128, /\* bits, stereo, freq, priority \*/$' setup_data.c || {
  echo "pack_setup_data: the sample's priority was not set" >&2
  exit 1
}
