#!/usr/bin/env bash
# Runs a command under a private Xvfb server: with_xvfb.sh WxHxD command [args...]
# The wrapper takes a free display number under a lock and checks that the server owns it, so
# parallel tests never collide; it waits, bounded, until the server answers, exports DISPLAY, runs
# the command and stops the server afterwards, returning the command's status. The command is bounded too (VELL_TEST_TIMEOUT seconds, default 600)
# and is stopped with the server when the wrapper itself is stopped, so no test outlives its run.
# When the command fails, the wrapper says whether the server was still running, with its messages.
set -u
geometry=$1; shift
# shellcheck source-path=SCRIPTDIR source=display_server.sh
source "$(dirname "$0")/display_server.sh"
server_log=$(mktemp /tmp/xvfb-log.XXXXXX)
scratch=$server_log
server_report() {
  local state
  if kill -0 "$server_pid" 2>/dev/null; then state="still running"; else state="gone"; fi
  echo "Xvfb $DISPLAY was $state; its messages"
}

# Starts a server on the first display number from $1 on whose lock file it can take, and sets
# display; fails when that server does not come up as the display's owner. Xvfb's own choice of a
# number (-displayfd) takes no lock file, so servers started together could share a number.
start_server() {
  local n _
  for n in $(seq "$1" 999); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # -noreset: by default the server resets when its last client leaves, and a client still
    # setting up its connection then is dropped (ECONNRESET); one program ending as the next starts
    # made the next one's library start-up fail. A desktop always has clients, so never resets so.
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -noreset >"$server_log" 2>&1 &
    server_pid=$!
    display=$n
    for _ in $(seq 1 200); do
      kill -0 "$server_pid" 2>/dev/null || break
      if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$server_pid" ] &&
        DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        return 0
      fi
      sleep 0.05
    done
    kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; server_pid=""
  done
  return 1
}

# Starts are serialised between wrappers, so two never race for one number.
exec 9>"${TMPDIR:-/tmp}/vell-with-xvfb.lock"
flock -w 120 9
start_server $((100 + RANDOM % 400)) || start_server 100
started=$?
flock -u 9
exec 9>&-
[ "$started" = 0 ] || { echo "with_xvfb: no Xvfb server of our own could be started" >&2; cat "$server_log" >&2; exit 1; }
export DISPLAY=":$display"
run_command with_xvfb "$@"
