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

remove_tmp() {
  chmod -R u+w "$tmp" 2>/dev/null
  rm -rf "$tmp"
}

# Installs the build tree BUILD into a fresh prefix with a blank in its name; sets tmp and prefix,
# bindir, gamedir and datadir (launchers, programs and data), and tree (what the install made).
install_prefix() {
  local build=$1
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  trap remove_tmp EXIT
  prefix="$tmp/pre fix"
  bindir="$prefix/bin"
  gamedir="$prefix/lib/vell"
  datadir="$prefix/share/vell"
  tree=("$prefix")
  if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log" >&2
    echo "FAIL: cmake --install into $prefix" >&2
    exit 1
  fi
}

# Takes the programs as a package installed them into the system: launchers in BINDIR, programs in
# GAMEDIR, every path of the package in tree. Sets tmp like install_prefix; prefix stays unset.
use_installed() {
  bindir=$1
  gamedir=$2
  shift 2
  tree=("$@")
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  trap remove_tmp EXIT
}

# Makes the installed tree read-only and sets up the player: home (a folder with blanks in its name)
# and as_player, the command prefix that runs as the player. As root the player is an unprivileged
# user, so that the read-only tree really is read-only. snapshot lists the tree to show it unchanged.
setup_player() {
  home="$tmp/home of player"
  mkdir -p "$home/bin"
  as_player=()
  if [ "$(id -u)" -eq 0 ]; then
    nobody=$(id -u nobody)
    chown -R "$nobody:$(id -g nobody)" "$home"
    as_player=(setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups --)
    if ! "${as_player[@]}" test -x "$tmp"; then
      echo "FAIL: the player (user nobody) cannot reach $tmp; point TMPDIR at a folder all can enter" >&2
      exit 1
    fi
  fi
  [ -z "${prefix:-}" ] || chmod -R a-w "$prefix"
  before=$(snapshot)
  if "${as_player[@]}" touch "$gamedir/written" 2>/dev/null; then
    fail "the installed game folder could be made read-only for the player"
  fi
}

# A folder the player owns.
player_dir() {
  mkdir -p "$1"
  [ ${#as_player[@]} -eq 0 ] || chown "$nobody" "$1"
}

snapshot() { find "${tree[@]}" -printf '%p %y %m %s %T@ %l\n' | sort; }

# Nothing was written into the installed tree.
check_tree_unchanged() {
  expect "installed tree unchanged" "$(snapshot)" "$before"
  if find "${tree[@]}" -name allegro.cfg | grep -q .; then fail "an allegro.cfg lies in the installed tree"; fi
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
