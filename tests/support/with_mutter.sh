#!/usr/bin/env bash
# Runs a command on GNOME's compositor mutter, nested, with Xwayland, from Debian: with_mutter.sh
# WxH command [args...]. See nested_desktop.sh.
set -u
desktop=mutter
# shellcheck source-path=SCRIPTDIR source=nested_desktop.sh
source "$(dirname "$0")/nested_desktop.sh"
desktop_host "$0" "$@"
shift
desktop_needs mutter Xwayland dbus-run-session
desktop_folder
# Without the mode the nested output is 800x600.
XDG_RUNTIME_DIR=$runtime MUTTER_DEBUG_DUMMY_MODE_SPECS=$geometry HOME=$runtime \
  dbus-run-session -- mutter --nested --wayland --wayland-display "$socket" >"$server_log" 2>&1 &
server_pid=$!
desktop_display_from log_display 's/.*Using public X11 display \(:[0-9]*\).*/\1/p'
# Its X server admits the clients that hold its cookie.
XAUTHORITY=""
for _ in $(seq 1 200); do
  for XAUTHORITY in "$runtime"/.mutter-Xwaylandauth.*; do break; done
  [ -e "$XAUTHORITY" ] && break
  sleep 0.05
done
[ -e "$XAUTHORITY" ] || desktop_skip "mutter made no X authority file"
export XAUTHORITY
desktop_run "$@"
