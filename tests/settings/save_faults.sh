#!/usr/bin/env bash
# The save under real file-system faults: each case runs the setup's own save (save_tool) once,
# bounded by timeout, and checks its status and reason, that the file is byte for byte as it was
# and that no temporary file is left. Unprivileged cases run as nobody through setpriv, the full
# disk on a small tmpfs mounted here; both need root and are skipped with a message otherwise.
# Usage: save_faults.sh path/to/settings_save_tool
set -u
work=$(mktemp -d /tmp/settings-faults.XXXXXX)
chmod 755 "$work"
# A copy that the unprivileged user may run, wherever the build lives.
cp "$1" "$work/save_tool" && tool=$work/save_tool
mounted=""
trap '[ -n "$mounted" ] && umount "$mounted"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# ok NAME: says the case passed when it added no failure since the last one.
seen=0
ok() { [ "$failures" = "$seen" ] && echo "ok: $*"; seen=$failures; }
original=$'# shared settings\n[system]\nkeyboard = de\n\n[graphics]\ngfx_card = XWIN\n'

# run_save NAME USER: runs the tool in $work/NAME as USER (root or nobody); sets status and output.
run_save() {
  local folder=$work/$1
  if [ "$2" = nobody ]; then
    output=$(cd "$folder" && timeout 20 setpriv --reuid=nobody --regid=nogroup --clear-groups \
      "$tool" 2>&1)
  else
    output=$(cd "$folder" && timeout 20 "$tool" 2>&1)
  fi
  status=$?
}

# expect_failure NAME REASON FILE: the save failed with REASON, FILE (if any) holds the original
# text, and the folder holds no temporary file.
expect_failure() {
  [ "$status" = 124 ] && { fail "$1: still running after 20 s"; return; }
  [ "$status" = 1 ] || fail "$1: status $status, not 1"
  case $output in *"$2"*) ;; *) fail "$1: reason '$output' does not say '$2'" ;; esac
  if [ -n "$3" ] && [ "$(cat "$3" 2>/dev/null)"$'\n' != "$original" ]; then
    fail "$1: the file changed"
  fi
  ls -A "$work/$1" | grep -q saving && fail "$1: a temporary file is left"
  ok "$1 ($output)"
}

new_case() { mkdir -p "$work/$1" && printf '%s' "$original" >"$work/$1/allegro.cfg"; }

# A FIFO, a folder and a dangling link named allegro.cfg.
mkdir -p "$work/fifo" && mkfifo "$work/fifo/allegro.cfg"
run_save fifo root
expect_failure fifo "Not a regular file" ""
[ -p "$work/fifo/allegro.cfg" ] || fail "fifo: the FIFO was replaced"
mkdir -p "$work/folder/allegro.cfg"
run_save folder root
expect_failure folder "Is a directory" ""
mkdir -p "$work/dangling" && ln -s "$work/dangling/missing.cfg" "$work/dangling/allegro.cfg"
run_save dangling root
expect_failure dangling "No such file or directory" ""
[ -L "$work/dangling/allegro.cfg" ] && [ ! -e "$work/dangling/missing.cfg" ] ||
  fail "dangling: the link changed or its target was made"

# A line the library reads past every rule (a character it decodes to a negative code) that
# would hide the new keys: the save checks its text through the library and refuses it.
mkdir -p "$work/unforeseen"
base64 -d >"$work/unforeseen/allegro.cfg" <<<'W3N5c3RlbV0KbGFuZGUK/////1VzeZ3Bm5rh4eF5HmP/n5+fn5+fn59ZYGFgn59taWRpX2NdZHRlbV0Kb2FuZGUK'
cp "$work/unforeseen/allegro.cfg" "$work/unforeseen.before"
run_save unforeseen root
[ "$status" = 1 ] || fail "unforeseen: status $status, not 1"
case $output in *"would hide the new values"*) ;; *) fail "unforeseen: reason '$output'" ;; esac
cmp -s "$work/unforeseen/allegro.cfg" "$work/unforeseen.before" || fail "unforeseen: file changed"
ok "unforeseen ($output)"

# Files whose bytes the save must not hand on: a byte sequence on which the library's reader
# loops, written by another program while the setup ran (the save checks every text it reads,
# and ends instead of hanging); a sparse file past the size cap. Rows: name|reason|maker FILE.
hang_file() { printf '[mygame]\nname = \xfd\xbf\xbf\xbf\xbf\xbf\n[system]\nkeyboard = de\n' >"$1"; }
large_file() { printf '%s' "$original" >"$1" && truncate -s 33M "$1"; }
for row in "hang|Line 2 holds bytes on which the settings reader never returns|hang_file" \
  "too_large|Larger than 32 MB|large_file"; do
  IFS='|' read -r name reason maker <<<"$row"
  mkdir -p "$work/$name"
  "$maker" "$work/$name/allegro.cfg"
  cp "$work/$name/allegro.cfg" "$work/$name.before"
  run_save "$name" root
  expect_failure "$name" "$reason" ""
  cmp -s "$work/$name/allegro.cfg" "$work/$name.before" || fail "$name: the file changed"
  rm -f "$work/$name.before"
done

# A value ending in 0xff before a blank line and a header: the library reads the header into
# the value (0xff takes eight bytes); rewriting that line keeps the header, which is then read.
mkdir -p "$work/hidden_header"
printf '[sound]\npatches = abc\xff\n\n[custom]\nk = 1\n' >"$work/hidden_header/allegro.cfg"
run_save hidden_header root
[ "$status" = 0 ] || fail "hidden_header: status $status ($output)"
grep -q '^\[custom\]$' "$work/hidden_header/allegro.cfg" || fail "hidden_header: the header is gone"
grep -q '^k = 1$' "$work/hidden_header/allegro.cfg" || fail "hidden_header: its key is gone"
grep -qa $'\xff' "$work/hidden_header/allegro.cfg" && fail "hidden_header: 0xff is still there"
ok hidden_header

# A good link stays a link; its target is replaced with its permission bits.
mkdir -p "$work/link/real"
printf '%s' "$original" >"$work/link/real/target.cfg"
chmod 640 "$work/link/real/target.cfg"
ln -s real/target.cfg "$work/link/allegro.cfg"
run_save link root
[ "$status" = 0 ] || fail "link: status $status ($output)"
[ -L "$work/link/allegro.cfg" ] || fail "link: no longer a link"
grep -q '^keyboard = uk$' "$work/link/real/target.cfg" || fail "link: target not saved"
grep -q '^gfx_card = XWIN$' "$work/link/real/target.cfg" || fail "link: a foreign key was lost"
[ "$(stat -c %a "$work/link/real/target.cfg")" = 640 ] || fail "link: permission bits changed"
ls -A "$work/link" "$work/link/real" | grep -q saving && fail "link: a temporary file is left"
ok link

# A missing file is made through the same path, with the umask's bits.
mkdir -p "$work/missing"
(umask 027 && cd "$work/missing" && timeout 20 "$tool") || fail "missing: not saved"
[ "$(stat -c %a "$work/missing/allegro.cfg" 2>/dev/null)" = 640 ] || fail "missing: wrong bits"
grep -q '^keyboard = uk$' "$work/missing/allegro.cfg" || fail "missing: keys not written"
ok missing

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: read-only and unreadable files and the full disk need root (setpriv, mount)"
else
  # Read-only folder, read-only file, writable but unreadable file, as an unprivileged user.
  new_case ro_folder && chown -R nobody "$work/ro_folder" && chmod 555 "$work/ro_folder"
  run_save ro_folder nobody
  expect_failure ro_folder "Permission denied" "$work/ro_folder/allegro.cfg"
  new_case ro_file && chown -R nobody "$work/ro_file" && chmod 444 "$work/ro_file/allegro.cfg"
  run_save ro_file nobody
  expect_failure ro_file "Permission denied" "$work/ro_file/allegro.cfg"
  new_case unreadable && chown -R nobody "$work/unreadable"
  chmod 222 "$work/unreadable/allegro.cfg"
  run_save unreadable nobody
  chmod 644 "$work/unreadable/allegro.cfg"
  expect_failure unreadable "Permission denied" "$work/unreadable/allegro.cfg"

  # A folder that may be written but not read (0333), saved as another user: it cannot be
  # opened for its sync, so the save fails before anything changes.
  new_case wx_folder && chown nobody "$work/wx_folder/allegro.cfg" && chmod 333 "$work/wx_folder"
  run_save wx_folder nobody
  chmod 755 "$work/wx_folder"
  expect_failure wx_folder "Permission denied" "$work/wx_folder/allegro.cfg"

  # Saved by root, a file of another user keeps its owner, group and bits.
  new_case owned && chown nobody:nogroup "$work/owned/allegro.cfg" && chmod 604 "$work/owned/allegro.cfg"
  run_save owned root
  [ "$status" = 0 ] || fail "owned: status $status ($output)"
  [ "$(stat -c '%U:%G %a' "$work/owned/allegro.cfg")" = "nobody:nogroup 604" ] ||
    fail "owned: now $(stat -c '%U:%G %a' "$work/owned/allegro.cfg")"
  ok owned

  # A full disk: a 64 KiB tmpfs holding the file and a filler up to the last block.
  mkdir -p "$work/full"
  if mount -t tmpfs -o size=64k tmpfs "$work/full" 2>/dev/null; then
    mounted=$work/full
    printf '%s' "$original" >"$work/full/allegro.cfg"
    head -c 1M /dev/zero >"$work/full/filler" 2>/dev/null
    run_save full root
    expect_failure full "No space left on device" "$work/full/allegro.cfg"
    umount "$work/full" && mounted=""
  else
    echo "SKIP: the full disk: this machine refuses to mount a tmpfs"
  fi
fi

echo "$failures failures"
[ "$failures" = 0 ]
