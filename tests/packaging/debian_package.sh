#!/usr/bin/env bash
# The Debian package end to end: built with dpkg-buildpackage from a fresh export of HEAD, lintian-clean,
# installed with apt-get into this machine, its metainfo, desktop entries and manual pages checked where
# they landed, both programs run through their launchers under a real X server with real input, then
# removed with apt-get, which must leave no file of the package behind.
# It installs into the machine it runs on, so it needs root; otherwise it says so and skips.
# Usage: debian_package.sh SOURCE_DIR
# The package is built as the README tells a packager: dpkg-buildpackage -b -us -uc in a clean tree,
# under the flags dpkg-buildflags gives, with the package's own build-time tests. Only the number
# of jobs is set (DEB_BUILD_OPTIONS "parallel=<cpus>"), which changes neither what is built nor
# what is tested; VELL_PACKAGE_BUILD_OPTIONS replaces that DEB_BUILD_OPTIONS ("nocheck" skips the
# build-time tests, as a packager may).
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
source_dir=$(cd "$1" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: this test installs the package into the machine and needs root"
  exit "$SKIP_STATUS"
fi
for tool in git dpkg-buildpackage dh lintian appstreamcli desktop-file-validate man apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap.sh installs it)"
done
[ "$failures" -eq 0 ] || finish

# One run at a time on a machine, since each installs and removes the same package.
exec 9>/var/lock/vell-debian-package.lock
flock 9

work=$(mktemp -d)
chmod 755 "$work"
installed=no
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@" >>"$work/apt.log" 2>&1
}
cleanup() {
  [ "$installed" = no ] || apt remove vell
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
started=$(date +%s)
step() { echo "--- $* ($(($(date +%s) - started)) s)"; }

step "export of HEAD"
git -C "$source_dir" archive --prefix=vell/ HEAD | tar -x -C "$work" || { fail "git archive"; finish; }
[ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes in $source_dir are not in the package"
version=$(dpkg-parsechangelog -l "$work/vell/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb="$work/vell_${version}_${arch}.deb"

# The source package first, while the tree is as exported: lintian looks at it too.
step "dpkg-source -b"
if ! (cd "$work" && dpkg-source -b vell) >"$work/source.log" 2>&1; then
  cat "$work/source.log" >&2
  fail "dpkg-source -b"
fi

step "dpkg-buildpackage -b -us -uc"
options=${VELL_PACKAGE_BUILD_OPTIONS-parallel=$(nproc)}
if ! (cd "$work/vell" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
  tail -60 "$work/build.log" >&2
  fail "dpkg-buildpackage (DEB_BUILD_OPTIONS=$options)"
  finish
fi
check "the build makes $(basename "$deb")" test -f "$deb"
if [[ " $options " != *" nocheck "* ]]; then
  check "the build ran its build-time tests, and all passed" \
    grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log"
fi

step "lintian"
lint=$(lintian -I -E --pedantic --tag-display-limit 0 "$work/vell_${version}_${arch}.changes" \
  "$work/vell_${version}.dsc" 2>&1 | grep -v '^running with root privileges')
expect "lintian reports nothing on the package, its .changes and the source" "$lint" ""

step "apt-get install"
if dpkg-query -W -f='${db:Status-Status}' vell 2>/dev/null | grep -qx installed; then
  echo "note: vell was installed; removing it first"
  apt remove vell
fi
installed=yes
if ! apt install "$deb"; then
  cat "$work/apt.log" >&2
  fail "apt-get install $deb"
  finish
fi
expect "the package is installed" "$(dpkg-query -W -f='${db:Status-Status} ${Version}' vell)" \
  "installed $version"
dpkg -L vell >"$work/files"

step "installed metainfo, desktop entries, manual pages and launchers"
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files")
check "metainfo installed" test -f "$metainfo"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1)
check "installed metainfo validates" grep -q '^✔' <<<"$report"
expect "installed metainfo draws no error or warning" "$(grep -E '^[EW]: ' <<<"$report")" ""
for picture in "$source_dir"/docs/screenshots/*.png; do
  name=$(basename "$picture")
  copy=$(grep "/screenshots/$name\$" "$work/files") || continue
  check "screenshot $name installed unchanged" cmp -s "$picture" "$copy"
done
check "the README's pictures are installed" test "$(grep -c '/screenshots/.*\.png$' "$work/files")" -ge 7
for entry in /usr/share/applications/vell.desktop /usr/share/applications/vell-setup.desktop; do
  check "$entry installed" grep -qx "$entry" "$work/files"
  report=$(desktop-file-validate "$entry" 2>&1)
  # The setup is listed under Games beside vell and under Settings: two main categories, on
  # purpose, which the validator notes as a hint.
  [ "$entry" = /usr/share/applications/vell-setup.desktop ] &&
    report=$(grep -v 'contains more than one main category; application might appear more than once' <<<"$report")
  expect "$entry validates without remarks" "$report" ""
done
for page in vell vell-setup; do
  expect "man finds $page(6)" "$(man -w 6 "$page")" "/usr/share/man/man6/$page.6.gz"
  expect "$page(6) renders without warnings" \
    "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings 6 "$page" 2>&1 >/dev/null)" ""
done
home="$work/home"
mkdir -p "$home"
for pair in "vell vell" "vell-setup vell-setup"; do
  read -r launcher name <<<"$pair"
  expect "$launcher --version through the launcher" \
    "$(env -i PATH=/usr/games:/usr/bin:/bin HOME="$home" "$launcher" --version 2>&1)" "$name $version"
done

step "the installed programs under Xvfb"
# The package's own paths, which the run must leave unchanged.
own=(/usr/games/vell /usr/games/vell-setup /usr/lib/games/vell /usr/share/games/vell)
for path in "${own[@]}"; do check "$path installed" grep -qx "$path" "$work/files"; done
if ! "$here/../support/with_xvfb.sh" 800x600x24 "$here/installed_programs.sh" --installed \
  /usr/games /usr/lib/games/vell "${own[@]}" >"$work/run.log" 2>&1; then
  cat "$work/run.log" >&2
  fail "the installed game and setup through their launchers"
else
  grep -c '^ok: ' "$work/run.log" | sed 's/^/ok: installed programs: /; s/$/ checks passed/'
fi

step "apt-get remove"
if apt remove vell; then
  installed=no
else
  cat "$work/apt.log" >&2
  fail "apt-get remove vell"
fi
# dpkg forgets a removed package that had no configuration files, or keeps it as not-installed.
gone=$(dpkg-query -W -f='${db:Status-Status}' vell 2>/dev/null)
expect "the package is gone, configuration included" "${gone:-not-installed}" not-installed
# Every file and link of the package is gone; a folder may stay only while another package owns it.
left=$(while IFS= read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    echo "$path"
  fi
done < <(grep -vx '/\.' "$work/files"))
expect "no file of the package is left" "$left" ""
step "done"

finish
