#!/bin/sh
# Creates a wine prefix for the tests once (idempotent, safe to call from many
# test processes at once). The prefix maps the Windows fonts the theme names onto
# the DejaVu fonts, tells the X11 driver not to wait for a window manager and
# keeps the crash dialog away (a crashing test game would wait for a click).
# A second argument sets the screen's DPI (LogPixels, 96 when absent): every
# DPI call of wine answers that number, so 144 tests a screen at 150 %.
prefix=$1
dpi=${2:-}
[ -f "$prefix/.dl-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.dl-ready" ] && exit 0

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$prefix"
log="$prefix.log"
{
  timeout 300 /usr/lib/wine/wine64 wineboot --init </dev/null &&
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'DejaVu Sans' /f </dev/null &&
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Georgia' /d 'DejaVu Serif' /f </dev/null &&
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null &&
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null &&
  if [ -n "$dpi" ]; then
    timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null
  fi &&
  timeout 120 /usr/lib/wine/wineserver -w </dev/null
} >"$log" 2>&1
rc=$?
if [ $rc -ne 0 ]; then
  echo "wine prefix could not be created (rc $rc); see $log" >&2
  exit 1
fi
touch "$prefix/.dl-ready"
