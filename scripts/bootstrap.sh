#!/usr/bin/env bash
# Installs the Debian packages that are missing; does nothing when all are there.
# usage: bootstrap.sh [build|test] [--list]
#   build  what building the two programs and their data and running them need (play.sh)
#   test   the build set and what the tests, benchmarks and checks need (test.sh, CI; the default)
#   --list prints the chosen packages, one a line, and installs nothing
# Another package manager holding the apt lock is waited for, BOOTSTRAP_LOCK_WAIT seconds at most
# (default 300), and told on stderr; BOOTSTRAP_LOCK_FILES (blank-separated) replaces the list of
# apt's lock files, for tests.
set -euo pipefail

build_set=(
  build-essential cmake pkg-config
  liballegro4-dev
  libfreetype-dev fonts-dejavu-core unifont
  libpng-dev zlib1g-dev
  freepats
)
test_set=(
  libgtest-dev googletest libbenchmark-dev
  libasound2-plugins alsa-utils
  xvfb x11-utils x11-apps xdotool imagemagick
  weston xwayland kwin-wayland mutter sway openbox x11-xserver-utils dbus-daemon
  python3
  desktop-file-utils man-db strace
  dpkg-dev debhelper lintian appstream libxml2-utils git
  clang clang-tidy cppcheck libclang-rt-14-dev
)

set_name=test
list_only=""
for word in "$@"; do
  case "$word" in
  build | test) set_name=$word ;;
  --list) list_only=1 ;;
  *)
    echo "usage: bootstrap.sh [build|test] [--list]" >&2
    exit 2
    ;;
  esac
done
packages=("${build_set[@]}")
[ "$set_name" = test ] && packages+=("${test_set[@]}")
if [ -n "$list_only" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Whether a process holds one of apt's locks: its inode is listed in /proc/locks.
lock_held() {
  local lock inode
  for lock in ${BOOTSTRAP_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock}; do
    inode=$(stat -c %i "$lock" 2>/dev/null) || continue
    grep -qE ":$inode( |$)" /proc/locks && return 0
  done
  return 1
}

wait_seconds=${BOOTSTRAP_LOCK_WAIT:-300}
if lock_held; then
  echo "bootstrap: another package manager holds the apt lock; waiting up to $wait_seconds s for it" >&2
  deadline=$((SECONDS + wait_seconds))
  while lock_held; do
    if [ $SECONDS -ge $deadline ]; then
      echo "bootstrap: the apt lock is still held after $wait_seconds s; run this again once the" \
        "other package manager has finished" >&2
      exit 1
    fi
    sleep 1
  done
  echo "bootstrap: the apt lock is free" >&2
fi

echo "bootstrap: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# apt itself waits too, should another one take the lock between the check and the install.
apt_wait=(-o "DPkg::Lock::Timeout=$wait_seconds")
$sudo apt-get "${apt_wait[@]}" update -q
$sudo apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
