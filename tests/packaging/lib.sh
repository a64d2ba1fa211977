# Shared steps of the packaging tests (sourced): a temporary install of the build tree, and checks that
# count failures so that one run reports every fault it finds.
# shellcheck shell=bash

SKIP_STATUS=77
failures=0
pending=()

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect DESCRIPTION ACTUAL EXPECTED
expect() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    fail "$1: expected '$3', got '$2'"
  fi
}

# check DESCRIPTION COMMAND...: the command must succeed.
check() {
  local description=$1
  shift
  if "$@"; then echo "ok: $description"; else fail "$description"; fi
}

# Installs the build tree BUILD into a fresh prefix with a blank in its name; sets tmp and prefix.
install_prefix() {
  local build=$1
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
  prefix="$tmp/pre fix"
  if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log" >&2
    echo "FAIL: cmake --install into $prefix" >&2
    exit 1
  fi
}

# Ends the test: failed, pending (a CTest skip that names what is missing) or passed.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  if [ ${#pending[@]} -gt 0 ]; then
    printf 'PENDING: %s\n' "${pending[@]}"
    exit "$SKIP_STATUS"
  fi
  echo "all checks passed"
  exit 0
}
