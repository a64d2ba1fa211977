#!/usr/bin/env bash
# The checks after the normal test run: the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the libFuzzer harnesses for a bounded time, clang-tidy, cppcheck, and
# the Debian package built, installed into this machine, run and removed (as root only).
# Usage: checks.sh [sanitizers] [fuzz] [tidy] [cppcheck] [package]   (all five when none is named)
# FUZZ_SECONDS sets each harness's time (default 30). Expects the normal build in build/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
conf=$root/scripts/checks
jobs=$(nproc)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(sanitizers fuzz tidy cppcheck package)
failed=()

# End-to-end tests that drive the built programs from shell scripts (their waits are sized for an
# unsanitized build); the programs' own code runs in the gtest suites, which the sanitizer tree
# does run. (settings_save_alert and desktop_help_files_* also trace the programs
# with strace, and LeakSanitizer cannot run under ptrace. settings_kill only reads files after
# SIGKILLs: its 220 saves of a 1.5 MB file take over ten minutes sanitized, while the same save code
# runs sanitized in settings_edit and settings_save_faults.)
SHELL_TESTS='^(.*determinism|desktop_exit_.*|desktop_help_files_.*|present_switch_.*|present_clicks_5x|present_wayland_.*|play_script_.*|.*deterministic|packaging_.*|bad_datafile|.*end_to_end|game_e2e_.*|demo_e2e_.*|frame_failure_messages|settings_save_alert|settings_kill|bench_.*_runs|build_without_tests)$'

# allocator_may_return_null: the library sizes some buffers from the file it reads and copes with a
# null answer for an absurd size, as plain malloc gives it; the sanitizer would abort instead.
# fast_unwind_on_malloc=0: a block of a library module unloaded at exit is known by the library
# frame below it, which only the slow unwinder reaches (see lsan.supp).
# use_tls=0: the leak check at exit reads the threads' thread-local blocks, and a block of an object
# the sound system loaded and unloaded again is still listed there: the check then read freed memory
# and crashed ("Tracer caught signal 11", status 1) in about 1 run in 20 of the game's start and
# exit, and in the setup's, with or without the library's modules kept loaded. The loader's own
# block that only thread-local storage points to is then suppressed (lsan.supp).
stage_sanitizers() {
  local tree=$root/build-asan
  cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELL_SANITIZE=ON >/dev/null &&
    cmake --build "$tree" -j"$jobs" >"$tree/build.log" 2>&1 || { tail -40 "$tree/build.log"; return 1; }
  (cd "$tree" &&
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:allocator_may_return_null=1:fast_unwind_on_malloc=0 \
    LSAN_OPTIONS=suppressions=$conf/lsan.supp:print_suppressions=0:use_tls=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$conf/ubsan.supp \
    ctest --output-on-failure -j"$("$root/scripts/test_jobs.sh")" --timeout 300 -E "$SHELL_TESTS")
}

# One harness from its seed corpus (copied, so that the kept corpus stays small), stopped by time
# or by run count, whichever comes first: fuzz_harness TREE NAME. Its output goes to TREE/NAME.log,
# a line of what it started from to TREE/NAME.summary.
fuzz_harness() {
  local tree=$1 harness=$2 work limits quarantine status=0
  work=$(mktemp -d)
  cp "$root/tests/fuzz/$harness/"* "$work/"
  # The demo reader starts from the committed demos too.
  [ "$harness" = demo ] && cp "$root/tests/replay/"*.demo "$work/"
  limits=(-rss_limit_mb=2048) quarantine=""
  # The datafile harnesses also start from the files the build ships, and must never lead to
  # an allocation above the datafile check's 64 MB cap; a small quarantine keeps the
  # sanitizer's own memory from hiding what the loads take.
  case $harness in
    game_data) cp "$root/build/dist/vellres/vell.dat" "$work/shipped_vell.dat" ;;
    locale_datafiles) cp "$root/build/dist/keyboard.dat" "$root/build/dist/language.dat" "$work/" ;;
  esac
  case $harness in
    game_data | locale_datafiles) limits=(-malloc_limit_mb=64 -rss_limit_mb=128) quarantine=:quarantine_size_mb=8 ;;
  esac
  echo "fuzz_$harness: ${FUZZ_SECONDS:-30} s from $(ls "$work" | wc -l) seeds" >"$tree/$harness.summary"
  ASAN_OPTIONS=detect_leaks=1$quarantine UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$tree/tests/fuzz/fuzz_$harness" -max_total_time="${FUZZ_SECONDS:-30}" -runs=20000000 \
    -timeout=10 "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$tree/artifacts/$harness-" "$work" >"$tree/$harness.log" 2>&1 || status=1
  rm -rf "$work"
  return $status
}

# The harnesses run side by side, each for its own time; their reports follow in a fixed order.
stage_fuzz() {
  local tree=$root/build-fuzz flags="-fsanitize=fuzzer-no-link,address,undefined" harnesses
  # tests/fuzz/CMakeLists.txt holds the list of harnesses and writes it for this stage.
  CC=clang CXX=clang++ cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELL_FUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null &&
    cmake --build "$tree" -j"$jobs" --target fuzz_harnesses >"$tree/build.log" 2>&1 ||
    { tail -40 "$tree/build.log"; return 1; }
  mapfile -t harnesses <"$tree/tests/fuzz/harnesses.txt"
  local status=0 harness pids=() i crash
  mkdir -p "$tree/artifacts"
  for harness in "${harnesses[@]}"; do
    fuzz_harness "$tree" "$harness" &
    pids+=($!)
  done
  for i in "${!harnesses[@]}"; do
    harness=${harnesses[$i]}
    if wait "${pids[$i]}"; then
      cat "$tree/$harness.summary"
      grep -E '^(Done|stat::number_of_executed_units)' "$tree/$harness.log"
    else
      cat "$tree/$harness.summary" 2>/dev/null
      grep -v '^#' "$tree/$harness.log" | tail -40
      for crash in "$tree/artifacts/$harness-"*; do
        [ -f "$crash" ] && { echo "input $crash:"; od -A d -c "$crash" | head -20; }
      done
      status=1
    fi
  done
  return $status
}

# Findings listed in known_findings.txt await their owners' fix: they are shown, and fail nothing.
report_findings() {
  local tool=$1 findings=$2 new=0 file check
  while IFS= read -r line; do
    file=${line%%:*}
    check=$(sed -E 's/.*\[([^],]+)[],].*/\1/' <<<"$line")
    if grep -qE "^$tool +${file//./\\.} +$check( |$)" "$conf/known_findings.txt"; then
      echo "known, awaiting its owner: $line"
    else
      echo "$line"
      new=1
    fi
  done <"$findings"
  return $new
}

# The programs and the resource generators; generated sources are left out. One file for each
# clang-tidy run: this version's analyzer carries state from one file of a run into the next and
# then reports va_start-ed lists as uninitialised.
stage_tidy() {
  local out
  out=$(mktemp)
  (cd "$root" && git ls-files 'common/*.cpp' 'game/*.cpp' 'setup/*.cpp' 'assets/*.cpp' 'packaging/*.cpp' |
    xargs -P"$jobs" -n1 clang-tidy -p "$root/build" --quiet 2>/dev/null |
    grep -E '^/.*: (warning|error): ' | sed "s|^$root/||" | sort -u >"$out")
  report_findings clang-tidy "$out"
}

# Every source of the project's own, tests included; generated sources are left out.
stage_cppcheck() {
  local out
  out=$(mktemp)
  (cd "$root" && cppcheck --project="$root/build/compile_commands.json" -j"$jobs" -q \
    --enable=warning,performance,portability --inline-suppr \
    --library=googletest --library="$conf/allegro4.cfg" \
    --suppressions-list="$conf/cppcheck.supp" --suppress="*:$root/build/*" \
    --template='{file}:{line}: {severity}: {message} [{id}]' 2>&1 |
    grep -E '^/' | sed "s|^$root/||" | sort -u >"$out")
  report_findings cppcheck "$out"
}

# The package from a fresh export of HEAD; a skip (not root) passes.
stage_package() {
  local status
  "$root/tests/packaging/debian_package.sh" "$root"
  status=$?
  [ $status -eq 77 ] && return 0
  return $status
}

for stage in "${stages[@]}"; do
  echo "=== checks: $stage"
  start=$(date +%s)
  "stage_$stage"
  status=$?
  echo "=== checks: $stage $([ $status -eq 0 ] && echo passed || echo FAILED) in $(($(date +%s) - start)) s"
  [ $status -eq 0 ] || failed+=("$stage")
done
echo "checks: $((${#stages[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ] || { echo "checks failed: ${failed[*]}"; exit 1; }
