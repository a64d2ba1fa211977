#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "vell needs an X display: run it from a desktop session (DISPLAY is not set)." >&2
  exit 1
fi
cd "$root/build/dist"
exec ./vell
