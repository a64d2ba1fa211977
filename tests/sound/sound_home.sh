#!/usr/bin/env bash
# Runs a program from a private folder that is also its HOME: sound_home.sh MODE program [args...]
# MODE "sink": the default ALSA device records everything into out.raw, and the freepats patch set
# lies beside the program as default.cfg, where the library's wavetable driver looks for it. The
# driver reads the patch files relative to the index file (it passes over its "dir" line), so the
# patch folders are linked in beside it.
# MODE "broken": the default ALSA device cannot be opened and there is no patch set.
# The program runs as a copy inside the folder; SOUND_RAW names the recording.
set -eu
mode=$1; shift
program=$1; shift
dir=$(mktemp -d /tmp/sound-home.XXXXXX)
trap 'rm -rf "$dir"' EXIT
case $mode in
  sink)
    echo "pcm.!default { type file slave.pcm \"null\" file \"$dir/out.raw\" format \"raw\" }" >"$dir/.asoundrc"
    cp /etc/timidity/freepats.cfg "$dir/default.cfg"
    ln -s /usr/share/midi/freepats/Tone_000 /usr/share/midi/freepats/Drum_000 "$dir/" ;;
  broken)
    echo 'pcm.!default { type hw card 31 }' >"$dir/.asoundrc" ;;
  *) echo "sound_home: unknown mode $mode" >&2; exit 2 ;;
esac
cp "$program" "$dir/"
cd "$dir"
export HOME=$dir SOUND_RAW=$dir/out.raw
set +e
"./$(basename "$program")" "$@"
