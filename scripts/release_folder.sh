#!/usr/bin/env bash
# Turns the programs of a Windows build into the folder that ships:
#
#   scripts/release_folder.sh BUILD_DIR OUT_DIR
#
# OUT_DIR (emptied first) gets Launcher.exe and dmyayin.exe stripped, their debug
# information in debug/<program>.debug (each program names its file and
# checksum in a .gnu_debuglink section, so gdb or addr2line pairs them when a
# crash address is read later), and SHA256SUMS over everything it holds. The
# programs are signed first (scripts/sign_release.sh) when a certificate is given
# in DL_SIGN_CERT + DL_SIGN_KEY or DL_SIGN_PKCS12.
set -euo pipefail

fail() { echo "release_folder: $*" >&2; exit 2; }

[ $# -eq 2 ] || fail "usage: scripts/release_folder.sh BUILD_DIR OUT_DIR"
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

# The binutils of the build's own toolchain.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build folder"
objcopy=$(cache_value CMAKE_OBJCOPY)
strip=$(cache_value CMAKE_STRIP)
[ -x "$objcopy" ] && [ -x "$strip" ] || fail "the build names no objcopy/strip ($objcopy, $strip)"

programs=(Launcher.exe dmyayin.exe)
for p in "${programs[@]}"; do
  [ -f "$build/bin/$p" ] || fail "$build/bin/$p is missing: build it first"
done

rm -rf "$out"
mkdir -p "$out/debug"
for p in "${programs[@]}"; do
  "$objcopy" --only-keep-debug "$build/bin/$p" "$out/debug/$p.debug"
  "$strip" --strip-all -o "$out/$p" "$build/bin/$p"
  # The link holds the debug file's base name and checksum: put the file beside
  # the program (or name the folder to the debugger) to read crash addresses.
  (cd "$out/debug" && "$objcopy" --add-gnu-debuglink="$p.debug" "../$p")
done

if [ -n "${DL_SIGN_CERT:-}${DL_SIGN_KEY:-}${DL_SIGN_PKCS12:-}" ]; then
  "$here/sign_release.sh" "${programs[@]/#/$out/}"
fi

files=()
for p in "${programs[@]}"; do files+=("$p" "debug/$p.debug"); done
(cd "$out" && sha256sum "${files[@]}" >SHA256SUMS)
echo "release folder: $out"
(cd "$out" && ls -l "${files[@]}" | awk '{printf "  %10d  %s\n", $5, $NF}')
