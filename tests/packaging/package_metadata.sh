#!/usr/bin/env bash
# The package's descriptions agree with the project: debian/changelog and the newest release of the
# AppStream metainfo carry the project's version, the metainfo validates without a warning, launches
# the desktop entries that exist and provides the launchers that the install makes.
# Usage: package_metadata.sh SOURCE_DIR PROJECT_VERSION
set -u
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
source_dir=$1 version=$2
metainfo=$(echo "$source_dir"/packaging/metainfo/*.metainfo.xml)

changelog_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
upstream=${changelog_version#*:}
upstream=${upstream%-*}
expect "debian/changelog's upstream version is the project's" "$upstream" "$version"
expect "debian/changelog's distribution" \
  "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Distribution)" unstable

# xpath TEXT-EXPRESSION: the values the expression selects, one a line.
xpath() { xmllint --xpath "$1" "$metainfo" 2>/dev/null; }
expect "newest release in the metainfo is the project's version" \
  "$(xpath 'string(/component/releases/release[1]/@version)')" "$version"
expect "metainfo id names its file" "$(xpath 'string(/component/id)').metainfo.xml" \
  "$(basename "$metainfo")"

report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)
validates() { appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1; }
check "metainfo validates" validates
expect "metainfo draws no remark, pedantic ones included" "$(grep -E '^[EWIP]: ' <<<"$report")" ""

# The game plays with each of these and needs none in particular.
expect "the metainfo lists the controls the game supports" \
  "$(xpath '/component/supports/control/text()' | sort | tr '\n' ' ')" "gamepad keyboard pointing "
expect "the metainfo requires or recommends no control" "$(xpath '/component/*[self::requires or self::recommends]/control')" ""

launchables=$(xpath '/component/launchable[@type="desktop-id"]/text()' | sort)
expect "the metainfo launches every desktop entry" "$launchables" \
  "$(find "$source_dir/packaging/desktop" -name "*.desktop" -printf "%f\n" | sort)"
binaries=$(xpath '/component/provides/binary/text()' | sort)
# The launchers are the first names of the pairs that the install rules configure the launcher for.
launchers=$(grep '^foreach(pair ' "$source_dir/packaging/CMakeLists.txt" | grep -o '"[^;"]*;' |
  tr -d '";' | sort)
expect "the metainfo provides every launcher" "$binaries" "$launchers"

finish
