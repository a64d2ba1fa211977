#!/usr/bin/env bash
# The tests' X server keeps running its one generation when its last client leaves: a property set
# on the root window by a client that has gone is still there. A server reset at that moment drops
# any client still setting up its connection, so two programs started at once could fail.
# Run under with_xvfb.sh.
set -u
xprop -root -f VELL_NO_RESET 8s -set VELL_NO_RESET kept || { echo "FAIL: xprop could not set"; exit 1; }
# The setting client has left; a new one reads the property back.
got=$(xprop -root VELL_NO_RESET)
[ "$got" = 'VELL_NO_RESET(STRING) = "kept"' ] || { echo "FAIL: the server reset: '$got'"; exit 1; }
echo PASS
