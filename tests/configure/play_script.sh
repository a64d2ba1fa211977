#!/usr/bin/env bash
# The players' command on a machine that holds only the build set.
# usage: play_script.sh CASE SOURCE_DIR, CASE one of
#   package-sets  the build set holds no package of the test set, and test.sh asks for both
#   apt-lock      a held apt lock is waited for, told, and given up after the bound; once it is
#                 free the install goes on
#   fresh         play.sh, with every test package reported missing and apt refusing to run, builds
#                 only the programs and their data into a new folder and reaches the title (needs
#                 DISPLAY)
set -u
case_name=$1
source_dir=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$source_dir/tests/support/e2e.sh"
scratch_folder vell-play-script
bootstrap=$source_dir/scripts/bootstrap.sh

mapfile -t build_set < <("$bootstrap" build --list)
mapfile -t all_set < <("$bootstrap" test --list)
test_only=$(printf '%s\n' "${all_set[@]}" | grep -vxF -f <(printf '%s\n' "${build_set[@]}"))

# A machine where only the build set is installed: dpkg-query knows no test package, and apt-get
# (or sudo) only writes down what it was asked.
fake_machine() {
  mkdir -p "$work/bin"
  printf '%s\n' "$test_only" >"$work/test_only"
  cat >"$work/bin/dpkg-query" <<FAKE
#!/usr/bin/env bash
grep -qxF -- "\${!#}" "$work/test_only" && exit 1
exec /usr/bin/dpkg-query "\$@"
FAKE
  for tool in apt-get sudo; do
    printf '#!/usr/bin/env bash\necho "%s $*" >>"%s/apt_calls"\n' "$tool" "$work" >"$work/bin/$tool"
  done
  chmod +x "$work/bin/"*
  PATH=$work/bin:$PATH
}

case "$case_name" in
package-sets)
  [ ${#build_set[@]} -gt 0 ] || fail "the build set is empty"
  for p in libgtest-dev googletest libbenchmark-dev xvfb xdotool imagemagick clang clang-tidy \
    cppcheck lintian strace debhelper; do
    printf '%s\n' "${build_set[@]}" | grep -qxF "$p" && fail "$p is in the build set"
    printf '%s\n' "${all_set[@]}" | grep -qxF "$p" || fail "$p is missing from the test set"
  done
  for p in "${build_set[@]}"; do
    printf '%s\n' "${all_set[@]}" | grep -qxF "$p" || fail "$p of the build set is not in the test set"
  done
  grep -q 'bootstrap.sh" test' "$source_dir/scripts/test.sh" || fail "test.sh does not install the test set"
  grep -q 'bootstrap.sh" build' "$source_dir/scripts/play.sh" || fail "play.sh does not install the build set"
  ;;

apt-lock)
  fake_machine
  # One package of the build set reported missing, so that bootstrap wants to install.
  printf '%s\n' "${build_set[0]}" >>"$work/test_only"
  touch "$work/lock"
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
while True: time.sleep(1)' "$work/lock" "$work/locked" &
  holder=$!
  wait_until 10 test -e "$work/locked" || fail "the lock was not taken"
  BOOTSTRAP_LOCK_FILES=$work/lock BOOTSTRAP_LOCK_WAIT=2 "$bootstrap" build 2>"$work/said"
  status=$?
  [ "$status" -eq 1 ] || fail "status $status with the lock held, expected 1"
  grep -q 'holds the apt lock; waiting up to 2 s' "$work/said" || fail "the wait was not told: $(cat "$work/said")"
  grep -q 'still held after 2 s' "$work/said" || fail "giving up was not told: $(cat "$work/said")"
  [ -e "$work/apt_calls" ] && fail "apt-get ran while the lock was held"
  # Freed during the wait: the install goes on (here into the fake apt-get).
  BOOTSTRAP_LOCK_FILES=$work/lock BOOTSTRAP_LOCK_WAIT=60 "$bootstrap" build 2>"$work/said" &
  waiting=$!
  wait_until 30 grep -q 'waiting up to 60 s' "$work/said" || fail "the second wait was not told"
  kill "$holder"
  wait_exit "$waiting" 30
  grep -q 'the apt lock is free' "$work/said" || fail "the freed lock was not told: $(cat "$work/said")"
  grep -q "apt-get -o DPkg::Lock::Timeout=60 install .*${build_set[0]}" "$work/apt_calls" ||
    fail "apt-get was not asked for ${build_set[0]}: $(cat "$work/apt_calls" 2>&1)"
  ;;

fresh)
  [ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
  fake_machine
  export HOME=$work/home
  mkdir -p "$HOME"
  build=$work/build
  xdotool mousemove 400 300
  (BUILD_DIR=$build exec "$source_dir/scripts/play.sh" >"$work/play.log" 2>&1) &
  pid=$!
  on_fail() { tail -30 "$work/play.log" >&2; }
  # The title's picture, taken from the datafile the run builds, once it is there.
  title_shown() {
    kill -0 "$pid" 2>/dev/null || fail "play.sh ended before the title"
    [ -f "$build/dist/vellres/vell.dat" ] || return 1
    [ -f "$work/title.png" ] || datafile_png "$(command -v dat)" "$build/dist/vellres/vell.dat" 10 "$work/title.png"
    hold_key space
    screenshot -crop 800x360+0+0 +repage png:"$work/shot.png"
    convert "$work/title.png" -crop 800x360+0+0 +repage png:"$work/want.png"
    [ "$(compare -metric AE -fuzz 6% "$work/shot.png" "$work/want.png" null: 2>&1 | cut -d' ' -f1)" -le 3840 ]
  }
  wait_until 800 title_shown || fail "play.sh did not reach the title"
  [ -e "$work/apt_calls" ] && fail "play.sh asked apt for more: $(cat "$work/apt_calls")"
  grep -qx 'BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || fail "the build has the tests on"
  built=$(find "$build" -type f -executable \( -name '*_test' -o -name '*_bench' -o -name '*_fuzz' \))
  [ -z "$built" ] || fail "tests were built: $built"
  [ -x "$build/dist/setup" ] || fail "the setup was not built"
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" = 0 ] || fail "the game ended with status $status"
  pid=""
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
