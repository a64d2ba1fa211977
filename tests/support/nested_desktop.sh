# What the desktop wrappers share (sourced by with_weston.sh, with_kwin.sh, with_mutter.sh,
# with_sway.sh, and with_openbox.sh, which runs its window manager on the Xvfb itself): each desktop runs as a window inside a private Xvfb of the desktop's size, so that
# its seat has a pointer and a keyboard and it hands the focus to the windows it maps, as a desktop
# does. The Xvfb's display is exported as INPUT_DISPLAY: input sent there reaches the compositor,
# and a position there is the same position on the compositor's desktop; a screenshot of it shows
# what the desktop shows. The compositor gets a runtime folder and a socket of its own; the
# wrapper waits, bounded, until its X server (Xwayland) answers, exports DISPLAY, XAUTHORITY when
# the desktop wants one, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and DESKTOP_PID (the compositor's
# process, for tests that check it still runs), runs the command (bounded by
# VELL_TEST_TIMEOUT seconds, default 600) and stops the compositor afterwards, returning the
# command's status. A desktop that cannot start here is told with its reason and the wrapper
# returns 77 (skipped), never 0.
# The wrapper sets desktop (its name in messages) and calls, in order: desktop_host "$@" (the
# wrapper's own words), desktop_needs PROGRAM..., desktop_folder, then starts the compositor in
# the background with its messages in $server_log and sets server_pid, then desktop_display_from
# COMMAND (which prints the X display) and desktop_run COMMAND...
# shellcheck shell=bash
desktop_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# desktop_host WRAPPER WxH COMMAND...: starts the wrapper again inside a private Xvfb of that size,
# unless it runs in one already; sets geometry, width and height.
desktop_host() {
  local wrapper=$1
  geometry=$2
  width=${geometry%x*} height=${geometry#*x}
  if [ -z "${VELL_DESKTOP_HOST:-}" ]; then
    VELL_DESKTOP_HOST=yes exec "$desktop_here/with_xvfb.sh" "${geometry}x24" "$wrapper" "${@:2}"
  fi
}

# desktop_skip REASON: the desktop cannot run here.
desktop_skip() {
  echo "with_$desktop: skipped: $*" >&2
  exit 77
}

# desktop_needs PROGRAM...: skips when one is not installed.
desktop_needs() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || desktop_skip "$program is not installed"
  done
}

# desktop_folder: the runtime folder (mode 700, removed on exit) as runtime, its log as
# server_log, with the shared clean-up of display_server.sh.
desktop_folder() {
  # shellcheck source-path=SCRIPTDIR source=display_server.sh
  source "$desktop_here/display_server.sh"
  runtime=$(mktemp -d "/tmp/vell-$desktop.XXXXXX")
  chmod 700 "$runtime"
  scratch=$runtime
  server_log=$runtime/compositor.log
  socket=vell-$desktop-$$
  # shellcheck disable=SC2317 # called by display_server.sh
  server_report() { echo "$desktop's last messages"; }
  trap desktop_cleanup EXIT
}

# desktop_processes: every process started with this desktop's runtime folder (the compositor and
# its Xwayland), but this shell. dbus-run-session, the server_pid, does not take its child down
# with it: a kwin left behind spins at full load once its Xvfb is gone.
desktop_processes() {
  local pid
  for pid in $(pgrep -d ' ' -f .); do
    [ "$pid" = "$$" ] && continue
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime" &&
      echo "$pid"
  done
}

# desktop_cleanup: the shared clean-up, then whatever of the desktop is still running, asked to
# end and, after a bounded wait, killed.
desktop_cleanup() {
  local left _
  [ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null
  mapfile -t left < <(desktop_processes)
  [ ${#left[@]} -gt 0 ] && kill -TERM "${left[@]}" 2>/dev/null
  for _ in $(seq 1 50); do
    mapfile -t left < <(desktop_processes)
    [ ${#left[@]} -eq 0 ] && break
    sleep 0.1
  done
  [ ${#left[@]} -gt 0 ] && kill -KILL "${left[@]}" 2>/dev/null
  cleanup
}

# xwayland_display: the display of the Xwayland that runs with this desktop's runtime folder, as
# its command line names it (kwin and mutter name it nowhere else).
xwayland_display() {
  local pid
  for pid in $(pgrep -x Xwayland); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime" || continue
    tr '\0' '\n' <"/proc/$pid/cmdline" | grep -m1 '^:[0-9]*$'
    return
  done
}

# desktop_display_from COMMAND...: waits, bounded, for COMMAND to print the compositor's X display
# (such as :3); skips when the compositor ends or gives none.
desktop_display_from() {
  local _
  display=""
  for _ in $(seq 1 600); do
    kill -0 "$server_pid" 2>/dev/null || break
    display=$("$@" 2>/dev/null | head -1)
    [ -n "$display" ] && return 0
    sleep 0.05
  done
  echo "with_$desktop: the compositor's last messages:" >&2
  tail -20 "$server_log" >&2
  if kill -0 "$server_pid" 2>/dev/null; then
    desktop_skip "$desktop named no X display within 30 s"
  fi
  desktop_skip "$desktop ended before it gave an X display"
}

# desktop_run COMMAND...: once the X display answers, runs the command on it.
desktop_run() {
  local _
  export INPUT_DISPLAY=$DISPLAY
  export XDG_RUNTIME_DIR=$runtime DISPLAY=$display DESKTOP_PID=$server_pid
  if [ -n "$socket" ]; then export WAYLAND_DISPLAY=$socket; else unset WAYLAND_DISPLAY; fi
  for _ in $(seq 1 600); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
  xdpyinfo >/dev/null 2>&1 || {
    echo "with_$desktop: its X server on $display does not answer; its messages:" >&2
    tail -20 "$server_log" >&2
    exit 1
  }
  # A nested compositor moves its pointer by the motion of the Xvfb's pointer, from where its
  # own starts. Sent to the far corners, both stop at the same edges, and coincide from then on.
  DISPLAY=$INPUT_DISPLAY xdotool mousemove "$((width - 1))" "$((height - 1))" sleep 0.1 \
    mousemove 0 0 sleep 0.1 || { echo "with_$desktop: the pointer could not be moved" >&2; exit 1; }
  run_command "with_$desktop" "$@"
}

# log_display SED_EXPRESSION: the display that the compositor's messages name.
log_display() { sed -n "$1" "$server_log"; }
