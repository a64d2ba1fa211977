#!/usr/bin/env bash
# Runs a command on weston's desktop with Xwayland, both from Debian, as a user has it (its
# panel on top): with_weston.sh WxH command [args...]. See nested_desktop.sh.
set -u
desktop=weston
# shellcheck source-path=SCRIPTDIR source=nested_desktop.sh
source "$(dirname "$0")/nested_desktop.sh"
desktop_host "$0" "$@"
shift
desktop_needs weston Xwayland
desktop_folder
printf '[core]\nidle-time=0\n' >"$runtime/weston.ini"
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --xwayland \
  --config="$runtime/weston.ini" --idle-time=0 --socket="$socket" --width="$width" \
  --height="$height" >"$server_log" 2>&1 &
server_pid=$!
# weston names its X display once the X server listens; the server starts with the first client.
desktop_display_from log_display 's/.*xserver listening on display \(:[0-9]*\).*/\1/p'
desktop_run "$@"
