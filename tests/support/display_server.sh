# What the display wrappers share (sourced by with_xvfb.sh and with_weston.sh): the server's and
# the command's processes stopped and the wrapper's scratch removed on exit, and the command run
# bounded with its status returned.
# The wrapper sets scratch (a file or folder, removed on exit), server_pid once its server runs,
# server_log, and defines server_report, the words that say the server's state when the command
# fails.
# shellcheck shell=bash
scratch=""
server_log=""
server_pid=""
command_pid=""
cleanup() {
  [ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null
  [ -n "$server_pid" ] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; }
  [ -n "$scratch" ] && rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# run_command NAME COMMAND [ARGS...]: runs the command, bounded by VELL_TEST_TIMEOUT seconds
# (default 600), and exits with its status. When it fails (not 0, nor 77 for a skip), NAME says so
# with server_report and the server's last messages.
run_command() {
  local name=$1 status
  shift
  timeout --kill-after=10 "${VELL_TEST_TIMEOUT:-600}" "$@" &
  command_pid=$!
  wait "$command_pid"
  status=$?
  command_pid=""
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "$name: the command ended with status $status; $(server_report):" >&2
    tail -20 "$server_log" >&2
  fi
  exit "$status"
}
