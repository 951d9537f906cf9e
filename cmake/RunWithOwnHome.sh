#!/bin/sh
# Runs one test with a home and XDG folders of its own, made empty in a
# temporary folder and removed when the test ends, so that what the
# account's home holds (a file dialog's history, a registered control,
# fonts, caches) never reaches a test and a test never writes there.
#   RunWithOwnHome.sh <program> [arguments...]
base=$(mktemp -d "${TMPDIR:-/tmp}/qelto-home.XXXXXX") || exit 125
for folder in home config data cache state runtime; do
  mkdir -m 700 "$base/$folder" || exit 125
done
HOME=$base/home
XDG_CONFIG_HOME=$base/config
XDG_DATA_HOME=$base/data
XDG_CACHE_HOME=$base/cache
XDG_STATE_HOME=$base/state
XDG_RUNTIME_DIR=$base/runtime
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
# AddressSanitizer's runtime (up to GCC 13) guesses the bounds of a block of
# thread-local data of a library loaded at run time, and a block that lands
# 16 bytes past a page boundary makes its leak check die at exit ("Tracer
# caught signal 11"); where it lands changes with whatever the program read
# before (fonts, the data folders).  The guess is turned off unless the
# caller chose otherwise (tests/foundation/DynamicTlsExit.c).
case ":${ASAN_OPTIONS:-}:" in
  *:intercept_tls_get_addr=*) ;;
  *) ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"; export ASAN_OPTIONS ;;
esac
# The test runs as a child, so the folder goes once it ends; a stop asked
# of this script (ctest's timeout) is passed on to it.
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
status=0
wait "$child" || status=$?
# A signal interrupts the first wait: wait for the test itself to end.
while kill -0 "$child" 2>/dev/null; do
  wait "$child" || status=$?
done
rm -rf "$base"
exit "$status"
