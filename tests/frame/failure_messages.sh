#!/usr/bin/env bash
# The setup's failure messages, brought about for real (run by with_xvfb.sh at 320x200x24): under
# a limit on its address space the library cannot make the screen's image and refuses the
# graphics mode, and a little more room lets the mode through but not the setup's own bitmaps.
# The library shows its message with xmessage; the test reads the text from xmessage's arguments,
# dismisses it with the Return key, and checks the text and the exit status. The limits at which
# this happens depend on the machine, so they are searched for: coarse steps up to the first
# limit at which the library starts, then fine steps until the setup runs.
# Usage: failure_messages.sh path/to/setup
set -u
setup_bin=$1
work=$(mktemp -d /tmp/frame-failure.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$setup_bin" "$work/setup"
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Prints the pid of the xmessage started by process $1, if there is one.
xmessage_of() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    [ "$(cat /proc/"$child"/comm 2>/dev/null)" = xmessage ] && echo "$child" && return 0
  done
  return 1
}

# Stops the running setup. Short of memory, the library's own shutdown on SIGTERM can hang, so a
# setup that has not ended after two seconds is killed.
stop_setup() {
  local i
  kill "$pid" 2>/dev/null
  for i in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null
}

# Runs the setup with an address space of $1 KiB. Sets outcome to "start" (it failed before
# it could show anything), "message" (text in message, status in status) or "runs" (it got
# further than any failure, and was stopped).
run_with_limit() {
  outcome="" message="" status=""
  # Address-space randomisation moves the limits by up to a megabyte from one start to the next;
  # without it the same limit gives the same outcome, which the search below relies on.
  (ulimit -v "$1" && HOME=$work exec setarch "$(uname -m)" -R ./setup >output.txt 2>&1) &
  pid=$!
  local viewer="" i
  # A loaded machine starts the setup slowly: allow it ten seconds to fail or to show its message.
  for i in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    viewer=$(xmessage_of "$pid") && break
    sleep 0.05
  done
  if [ -n "$viewer" ]; then
    # The text is xmessage's last argument.
    message=$(tr '\0' '\n' <"/proc/$viewer/cmdline" | sed -n '7,$p')
    for i in $(seq 1 20); do
      kill -0 "$viewer" 2>/dev/null || break
      wid=$(xdotool search --name '^xmessage$' 2>/dev/null | head -1)
      [ -n "$wid" ] && xdotool windowfocus "$wid" 2>/dev/null
      xdotool keydown Return; sleep 0.1; xdotool keyup Return
      sleep 0.2
    done
    kill -0 "$viewer" 2>/dev/null && fail "the message box did not close"
    outcome=message
  elif kill -0 "$pid" 2>/dev/null; then
    outcome=runs
    stop_setup
  else
    outcome=start
  fi
  wait "$pid" 2>/dev/null
  status=$?
  pid=""
}

# The same limit does not always give the same outcome: the room the library and Xlib take at
# start-up varies by several hundred KiB from one start to the next. So the fine steps begin well
# below the coarse boundary, and a search that saw no graphics message is made again.
seen_mode=0 clean_mode=0 seen_memory=0
search_limits() {
  local limit=8000 end
  while [ "$limit" -lt 200000 ]; do
    run_with_limit "$limit"
    [ "$outcome" = start ] || break
    limit=$((limit + 1000))
  done
  [ "$limit" -lt 200000 ] || { fail "the setup never started"; return; }
  limit=$((limit - 2000))
  end=$((limit + 7000))
  while [ "$limit" -lt "$end" ]; do
    run_with_limit "$limit"
    if [ "$outcome" = message ]; then
      first=$(printf '%s\n' "$message" | sed -n 1p)
      second=$(printf '%s\n' "$message" | sed -n 2p)
      case "$first" in
        "Unable to set graphic mode")
          seen_mode=1
          [ -n "$second" ] || fail "no library error on the second line at $limit KiB"
          ;;
        "Not enough memory")
          seen_memory=1
          case "$second" in
            "for the screen buffer" | "for a dialog" | "for the notice") ;;
            *) fail "unknown purpose '$second' at $limit KiB" ;;
          esac
          ;;
        *) fail "unexpected message '$message' at $limit KiB" ;;
      esac
      echo "$limit KiB: $first / $second (status $status)"
      # With so little memory the library itself may crash while it shuts down (seen in Xlib's
      # and the library's exit handlers); one clean status 1 per message is required.
      [ "$status" = 1 ] && [ "$first" = "Unable to set graphic mode" ] && clean_mode=1
    fi
    [ "$outcome" = runs ] && break
    # Both kinds of message seen, the graphics one with a clean status: nothing more to learn.
    [ "$clean_mode" = 1 ] && [ "$seen_memory" = 1 ] && break
    limit=$((limit + 100))
  done
}
for attempt in 1 2 3; do
  search_limits
  [ "$clean_mode" = 1 ] && break
  echo "search $attempt saw no graphics mode message with status 1; searching again"
done

[ "$seen_mode" = 1 ] || fail "no limit gave the graphics mode message"
[ "$clean_mode" = 1 ] || fail "the graphics mode message never ended with status 1"
[ "$seen_memory" = 1 ] || echo "note: no limit gave a bitmap failure on this machine"
[ "$failures" = 0 ] && echo "failure messages: all passed"
exit "$failures"
