#!/usr/bin/env bash
# Runs a command on a plain X server with a window manager that grants full screen as desktops
# do: openbox from Debian on a private Xvfb: with_openbox.sh WxH command [args...]. The wrapper
# waits, bounded, until openbox has taken the screen (its check window named on the root). See
# nested_desktop.sh.
set -u
desktop=openbox
# shellcheck source-path=SCRIPTDIR source=nested_desktop.sh
source "$(dirname "$0")/nested_desktop.sh"
desktop_host "$0" "$@"
shift
desktop_needs openbox xprop
desktop_folder
socket=""
XDG_CONFIG_HOME=$runtime HOME=$runtime openbox --sm-disable >"$server_log" 2>&1 &
server_pid=$!
openbox_display() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && echo "$DISPLAY"
}
desktop_display_from openbox_display
desktop_run "$@"
