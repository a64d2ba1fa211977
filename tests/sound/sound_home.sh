#!/usr/bin/env bash
# Runs a program from a private folder that is also its HOME: sound_home.sh MODE program [args...]
# MODE "sink": the default ALSA device records everything into out.raw, and the freepats patch set
# lies beside the program as default.cfg, where the library's wavetable driver looks for it.
# MODE "broken": the default ALSA device cannot be opened and there is no patch set.
# The program runs as a copy inside the folder; SOUND_RAW names the recording.
set -eu
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
mode=$1; shift
program=$1; shift
dir=$(mktemp -d /tmp/sound-home.XXXXXX)
trap 'rm -rf "$dir"' EXIT
case $mode in
  sink)
    alsa_file_sink "$dir" "$dir/out.raw"
    freepats_beside "$dir" ;;
  broken)
    echo 'pcm.!default { type hw card 31 }' >"$dir/.asoundrc" ;;
  *) echo "sound_home: unknown mode $mode" >&2; exit 2 ;;
esac
cp "$program" "$dir/"
cd "$dir"
export HOME=$dir SOUND_RAW=$dir/out.raw
set +e
"./$(basename "$program")" "$@"
