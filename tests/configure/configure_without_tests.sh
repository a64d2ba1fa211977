#!/usr/bin/env bash
# A packaging build configures with BUILD_TESTING=OFF while GoogleTest and Google Benchmark are out
# of reach, and then holds the programs and their resources but no test or benchmark.
# usage: configure_without_tests.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

# The same hiding with the tests on must fail, or it hides nothing and the check below proves nothing.
if cmake -S "$source_dir" -B "$work/with_tests" "${hidden[@]}" >"$work/with_tests.log" 2>&1; then
  echo "FAIL: configuring with the tests on succeeded although GoogleTest was hidden"
  exit 1
fi

if ! cmake -S "$source_dir" -B "$work/package" -DBUILD_TESTING=OFF "${hidden[@]}" \
    >"$work/package.log" 2>&1; then
  echo "FAIL: configuring with BUILD_TESTING=OFF needs a test library:"
  tail -20 "$work/package.log"
  exit 1
fi

targets=$(cmake --build "$work/package" --target help | sed -n 's/^\.\.\. //p' | cut -d' ' -f1)
status=0
for wanted in vell setup vell_resources locale_data desktop_icons install; do
  grep -qx "$wanted" <<<"$targets" || { echo "FAIL: target $wanted is missing"; status=1; }
done
unwanted=$(grep -E '_test$|_tests$|_bench$|_fixture$|^gtest|^benchmark' <<<"$targets")
[ -z "$unwanted" ] || { echo "FAIL: test targets in a packaging build:" $unwanted; status=1; }
[ ! -e "$work/package/CTestTestfile.cmake" ] || { echo "FAIL: a packaging build has tests"; status=1; }
[ "$status" -eq 0 ] && echo "ok: a build without tests configures without GoogleTest and Benchmark"
exit "$status"
