#!/usr/bin/env bash
# Runs a command on sway's desktop with Xwayland, from Debian: with_sway.sh WxH command
# [args...]. See nested_desktop.sh.
set -u
desktop=sway
# shellcheck source-path=SCRIPTDIR source=nested_desktop.sh
source "$(dirname "$0")/nested_desktop.sh"
desktop_host "$0" "$@"
shift
desktop_needs sway Xwayland xhost
desktop_folder
# sway refuses to run as root: it runs as the unprivileged user then, in a folder of its own.
as_user=()
if [ "$(id -u)" = 0 ]; then
  desktop_needs setpriv
  chown 65534:65534 "$runtime"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Its bar, as a user has it; on start it tells its X display, and lets this user's clients in.
cat >"$runtime/config" <<CONFIG
output * resolution $geometry
xwayland enable
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; echo "\$DISPLAY" >"$runtime/display"'
bar {
  position top
  status_command date
}
CONFIG
"${as_user[@]}" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" \
  WLR_BACKENDS=x11 WLR_RENDERER=pixman WAYLAND_DISPLAY= sway -c "$runtime/config" >"$server_log" 2>&1 &
server_pid=$!
sway_display() { cat "$runtime/display"; }
desktop_display_from sway_display
# Its control socket, for tests that move the focus as its key bindings do.
for SWAYSOCK in "$runtime"/sway-ipc.*.sock; do break; done
export SWAYSOCK
desktop_run "$@"
