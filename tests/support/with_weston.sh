#!/usr/bin/env bash
# Runs a command on a real Wayland desktop: weston with Xwayland, both from Debian, started as a
# private compositor: with_weston.sh WxH command [args...]
# weston runs on its X11 backend inside a private Xvfb of the same size (started by with_xvfb.sh),
# so that its seat has a pointer and a keyboard and it hands the focus to the windows it maps, as
# a desktop does (its headless backend has no seat: no window ever gets the focus). The Xvfb's
# display is exported as INPUT_DISPLAY: input sent there reaches the compositor, and a position
# there is the same position on the compositor's desktop. The compositor
# gets a runtime folder and a socket of its own; the wrapper waits, bounded, until its X server
# answers, exports DISPLAY (Xwayland) and WAYLAND_DISPLAY, runs the command (bounded by
# VELL_TEST_TIMEOUT seconds, default 600) and stops the compositor afterwards, returning the
# command's status. When weston cannot start here, it says so and returns 77 (skipped).
set -u
geometry=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
command -v weston >/dev/null && command -v Xwayland >/dev/null ||
  { echo "with_weston: weston or Xwayland is not installed" >&2; exit 77; }
# First the X server that the compositor's window and seat live on.
[ -n "${VELL_WESTON_HOST:-}" ] ||
  VELL_WESTON_HOST=yes exec "$here/with_xvfb.sh" "${geometry}x24" "$0" "$geometry" "$@"

# shellcheck source-path=SCRIPTDIR source=display_server.sh
source "$here/display_server.sh"
runtime=$(mktemp -d /tmp/vell-weston.XXXXXX)
scratch=$runtime
chmod 700 "$runtime"
server_log=$runtime/weston.log
server_report() { echo "weston's last messages"; }

socket=vell-$$
# No panel: weston's desktop shell keeps its panel above the programs' full-screen window, which
# a desktop does not.
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n' >"$runtime/weston.ini"
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --xwayland --config="$runtime/weston.ini" \
  --idle-time=0 --socket="$socket" --width="${geometry%x*}" --height="${geometry#*x}" >"$server_log" 2>&1 &
server_pid=$!

# weston names its X display in its log once the X server listens; the server itself starts when
# the first client connects.
display=""
for _ in $(seq 1 200); do
  kill -0 "$server_pid" 2>/dev/null || break
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$server_log" | head -1)
  [ -n "$display" ] && break
  sleep 0.05
done
[ -n "$display" ] || { echo "with_weston: weston gave no X display; its messages:" >&2; tail -20 "$server_log" >&2; exit 77; }
export INPUT_DISPLAY=$DISPLAY
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket DISPLAY=$display
for _ in $(seq 1 200); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "with_weston: Xwayland on $display does not answer" >&2; tail -20 "$server_log" >&2; exit 1; }
# weston's X11 backend moves its pointer by the motion of the Xvfb's pointer, from where its own
# starts. Sent to the far corners, both stop at the same edges, and coincide from then on.
DISPLAY=$INPUT_DISPLAY xdotool mousemove "$((${geometry%x*} - 1))" "$((${geometry#*x} - 1))" sleep 0.1 \
  mousemove 0 0 sleep 0.1 || { echo "with_weston: the pointer could not be moved" >&2; exit 1; }

run_command with_weston "$@"
