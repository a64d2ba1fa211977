#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh" test
# A build folder that play.sh made has the tests off.
"$root/scripts/build.sh" -DBUILD_TESTING=ON
cd "$root/build"
ctest --output-on-failure -j"$("$root/scripts/test_jobs.sh")" --timeout 900
# Sanitizers, fuzzing and static analysis, after the normal suite.
"$root/scripts/checks.sh"
