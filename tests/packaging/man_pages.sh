#!/usr/bin/env bash
# The installed manual pages render without warnings, are found by man under the prefix, give whatis
# a name line, and describe files, environment and exit statuses.
# Usage: man_pages.sh BUILD_DIR
set -u
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$1

install_prefix "$build"
export LC_ALL=C.UTF-8 MANWIDTH=80

for page in vell vell-setup; do
  file="$prefix/share/man/man6/$page.6"
  warnings=$(man --warnings -l "$file" 2>&1 >/dev/null)
  expect "$page(6) renders without warnings" "$warnings" ""
  expect "man finds $page(6) under the prefix" "$(MANPATH="$prefix/share/man" man -w 6 "$page")" "$file"
  check "$page(6) has a whatis line" grep -q "^$file: \"$page - " <<<"$(lexgrog "$file")"
  text=$(man -l "$file" 2>/dev/null)
  for section in SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
    check "$page(6) has $section" grep -qx "$section" <<<"$text"
  done
  check "$page(6) names the settings file" grep -q "config}/vell/allegro.cfg" <<<"$text"
  options=(--help --version)
  [ "$page" = vell ] && options+=(-w --windowed)
  for option in "${options[@]}"; do
    check "$page(6) lists $option" grep -qE "^ +(-w, )?$option( |,|$)" <<<"$text"
  done
done

# The game's page lists every control, and the file of the best result.
text=$(man -l "$prefix/share/man/man6/vell.6" 2>/dev/null)
for control in "P" "Pause" "Esc" "Q" "Left, Right, A, D" "Mouse" "T" "M" "9, 0" "Joystick or gamepad" \
  "Alt+Enter, F11" "Ctrl+Plus, Ctrl+Minus"; do
  check "vell(6) lists the control $control" grep -qE "^ {7}${control//+/\\+}( {2,}|$)" <<<"$text"
done
check "vell(6) names the best result's file" grep -q "state}/vell/best-result" <<<"$text"

finish
