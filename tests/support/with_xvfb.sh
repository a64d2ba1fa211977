#!/usr/bin/env bash
# Runs a command under a private Xvfb server: with_xvfb.sh WxHxD command [args...]
# The server picks a free display itself (-displayfd), so parallel tests never collide; the script
# waits, bounded, until it answers, exports DISPLAY, runs the command and stops the server afterwards,
# returning the command's status. The command is bounded too (VELL_TEST_TIMEOUT seconds, default 600)
# and is stopped with the server when the wrapper itself is stopped, so no test outlives its run.
# When the command fails, the wrapper says whether the server was still running, with its messages.
set -u
geometry=$1; shift
fifo=$(mktemp -u /tmp/xvfb-fd.XXXXXX)
log=$(mktemp /tmp/xvfb-log.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
xpid=$!
cpid=""
cleanup() {
  [ -n "$cpid" ] && kill -TERM "$cpid" 2>/dev/null
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  rm -f "$fifo" "$log"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
display=""
read -r -t 30 display <"$fifo" || true
[ -n "$display" ] || { echo "with_xvfb: Xvfb did not report a display" >&2; exit 1; }
for _ in $(seq 1 200); do
  DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 || { echo "with_xvfb: Xvfb :$display does not answer" >&2; exit 1; }
export DISPLAY=":$display"
timeout --kill-after=10 "${VELL_TEST_TIMEOUT:-600}" "$@" &
cpid=$!
wait "$cpid"
status=$?
cpid=""
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  if kill -0 "$xpid" 2>/dev/null; then state="still running"; else state="gone"; fi
  echo "with_xvfb: the command ended with status $status; Xvfb $DISPLAY was $state; its messages:" >&2
  tail -20 "$log" >&2
fi
exit $status
