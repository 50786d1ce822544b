#!/bin/sh
# Runs one Windows test program under 64-bit wine for CTest (the cross-compiling
# emulator). The prefix is private to the build folder: <build>/wineprefix, beside
# <build>/bin where every program is written. Output goes through a file because
# wine's helper processes inherit and hold open any pipe they are given, and the
# exit code is the program's own. DL_WINE_DPI=144 runs it in a second prefix,
# <build>/wineprefix144, whose screen has that DPI.
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
bindir=$(cd "$(dirname "$prog")" && pwd)
WINEPREFIX=${DL_WINEPREFIX:-$(dirname "$bindir")/wineprefix${DL_WINE_DPI:-}}
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
"$here/prepare_prefix.sh" "$WINEPREFIX" ${DL_WINE_DPI:-} || exit 125

# A persistent server makes each start cost tens of milliseconds instead of seconds;
# it ends by itself 30 s after the last program.
/usr/lib/wine/wineserver -p30 >/dev/null 2>&1 </dev/null

# Every test program prints a banner before anything else, so a failure with no
# output at all means wine never started it: now and then a client loses the race
# with the persistent server's start or exit. Such starts are tried again.
out=$(mktemp)
for attempt in 1 2 3; do
  timeout -k 10 "${DL_WINE_TIMEOUT:-900}" /usr/lib/wine/wine64 "$@" >"$out" 2>&1 </dev/null
  rc=$?
  if [ $rc -eq 0 ] || [ $rc -ge 124 ] || [ -s "$out" ]; then break; fi
  echo "wine ended with $rc before the program printed anything (attempt $attempt)" >&2
  /usr/lib/wine/wineserver -p30 >/dev/null 2>&1 </dev/null
  sleep 1
done
cat "$out"
rm -f "$out"
exit $rc
