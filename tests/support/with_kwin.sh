#!/usr/bin/env bash
# Runs a command on KDE's compositor kwin_wayland with Xwayland, from Debian: with_kwin.sh WxH
# command [args...]. See nested_desktop.sh.
set -u
desktop=kwin
# shellcheck source-path=SCRIPTDIR source=nested_desktop.sh
source "$(dirname "$0")/nested_desktop.sh"
desktop_host "$0" "$@"
shift
desktop_needs kwin_wayland Xwayland dbus-run-session
desktop_folder
# The installed binary carries a file capability that a sandbox without it refuses to run; a
# plain copy has none.
cp /usr/bin/kwin_wayland "$runtime/kwin_wayland" || desktop_skip "kwin_wayland could not be copied"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=wayland KWIN_COMPOSE=Q HOME=$runtime \
  dbus-run-session -- "$runtime/kwin_wayland" --x11-display "$DISPLAY" --xwayland \
  --socket "$socket" --width "$width" --height "$height" >"$server_log" 2>&1 &
server_pid=$!
desktop_display_from xwayland_display
desktop_run "$@"
