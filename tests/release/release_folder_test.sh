#!/usr/bin/env bash
# The Windows programs of a build carry their version information, and the
# release folder made from them holds stripped programs signed with a
# throw-away certificate, their debug files and checksums that match.
#   release_folder_test.sh <build folder of a Windows preset>
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { failures=$((failures + 1)); echo "FAIL: $*"; }
# check DESCRIPTION COMMAND...: the command succeeds.
check() {
  local what=$1
  shift
  if "$@" >"$work/check.out" 2>&1; then echo "ok   $what"; else fail "$what"; sed 's/^/    | /' "$work/check.out"; fi
}
# refused DESCRIPTION COMMAND...: the command fails.
refused() {
  local what=$1
  shift
  if "$@" >"$work/check.out" 2>&1; then fail "$what (it succeeded)"; else echo "ok   $what"; fi
}

objdump=$(sed -n 's/^CMAKE_OBJDUMP:[A-Z]*=//p' "$build/CMakeCache.txt")
header="$build/generated/dl_version.h"
define() { sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$header" | sed 's/""/"/g'; }
version=$(define DL_VERSION_TEXT)
quad=$(define DL_VERSION_QUAD_TEXT)
company=$(define DL_COMPANY_NAME)
[ -n "$version" ] && [ -n "$quad" ] && [ -n "$company" ] || { echo "no version in $header"; exit 1; }

# What Explorer's Details tab shows, read back from the file.
expect_version() {
  local program=$1 name=$2 description=$3
  if ! python3 "$source_dir/tests/release/read_version.py" "$program" >"$work/version.txt" 2>&1; then
    fail "$program: no version resource"; cat "$work/version.txt"; return
  fi
  local line before=$failures
  for line in "FileVersion=$quad" "ProductVersion=$quad" "Language=041F04B0" \
              "String.CompanyName=$company" "String.FileDescription=$description" "String.FileVersion=$quad" \
              "String.InternalName=${name%.exe}" "String.OriginalFilename=$name" \
              "String.ProductName=DM Launcher" "String.ProductVersion=$version"; do
    grep -qxF -- "$line" "$work/version.txt" || { fail "$program: wanted $line"; sed 's/^/    | /' "$work/version.txt"; }
  done
  [ "$failures" != "$before" ] || echo "ok   version information of $program"
}
expect_version "$build/bin/Launcher.exe" Launcher.exe "DM Launcher — oyun güncelleyici ve başlatıcı"
expect_version "$build/bin/dmyayin.exe" dmyayin.exe "DM Launcher yayıncı aracı (dmyayin)"

# A throw-away code-signing certificate, trusted only by this test.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=DM Launcher deneme imzasi" -addext extendedKeyUsage=codeSigning \
  -addext keyUsage=digitalSignature >/dev/null 2>&1 || { echo "openssl could not make a certificate"; exit 1; }
printf 'gizli parola\n' >"$work/password.txt"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/identity.p12" \
  -passout file:"$work/password.txt" || { echo "openssl could not make a PKCS#12 file"; exit 1; }
verify() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1"; }

# The folder, signed with certificate and key (no time-stamp server here).
out="$work/DmLauncher-$version"
check "release folder is made" env -u DL_SIGN_PKCS12 -u DL_SIGN_TIMESTAMP_URL \
  DL_SIGN_CERT="$work/cert.pem" DL_SIGN_KEY="$work/key.pem" "$source_dir/scripts/release_folder.sh" "$build" "$out"
check "checksums match the folder" sh -c "cd '$out' && sha256sum --strict -c SHA256SUMS"
listed=$(cut -c67- "$out/SHA256SUMS" | sort | tr '\n' ' ')
held=$(cd "$out" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$listed" = "$held" ] && echo "ok   checksums cover every file" || fail "SHA256SUMS lists '$listed', the folder holds '$held'"
for p in Launcher.exe dmyayin.exe; do
  check "$p is signed and its signature verifies" verify "$out/$p"
  grep -q "Text description: DM Launcher" "$work/check.out" || fail "$p: the signature lacks its description"
  "$objdump" -h "$out/$p" >"$work/sections.txt"
  grep -q '\.gnu_debuglink' "$work/sections.txt" && echo "ok   $p names its debug file" || fail "$p has no .gnu_debuglink"
  ! grep -q '\.debug_info' "$work/sections.txt" && echo "ok   $p is stripped" || fail "$p still has .debug_info"
  "$objdump" -h "$out/debug/$p.debug" | grep -q '\.debug_info' && echo "ok   debug/$p.debug has the debug information" ||
    fail "debug/$p.debug has no .debug_info"
  [ "$(stat -c %s "$out/$p")" -lt "$(stat -c %s "$build/bin/$p")" ] || fail "$p is not smaller than the built one"
done
expect_version "$out/Launcher.exe" Launcher.exe "DM Launcher — oyun güncelleyici ve başlatıcı"

# A signature no longer verifies when a byte of the program changes, and an
# unsigned program has none.
cp "$out/Launcher.exe" "$work/changed.exe"
printf 'X' | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc status=none
refused "a changed signed program is refused" verify "$work/changed.exe"
refused "an unsigned program is refused" verify "$build/bin/Launcher.exe"

# The PKCS#12 file with its password from a file, then from the environment;
# a wrong password signs nothing and leaves the program as it was.
sign() { env -u DL_SIGN_CERT -u DL_SIGN_KEY -u DL_SIGN_TIMESTAMP_URL -u DL_SIGN_PASSWORD -u DL_SIGN_PASSWORD_FILE \
           DL_SIGN_PKCS12="$work/identity.p12" "$@" "$source_dir/scripts/sign_release.sh" "$work/p12.exe"; }
cp "$build/bin/dmyayin.exe" "$work/p12.exe"
check "PKCS#12, password from a file" sign DL_SIGN_PASSWORD_FILE="$work/password.txt"
check "the PKCS#12 signature verifies" verify "$work/p12.exe"
cp "$build/bin/dmyayin.exe" "$work/p12.exe"
check "PKCS#12, password from the environment" sign DL_SIGN_PASSWORD="gizli parola"
check "that signature verifies" verify "$work/p12.exe"
cp "$build/bin/dmyayin.exe" "$work/p12.exe"
refused "PKCS#12, wrong password" sign DL_SIGN_PASSWORD="yanlis"
cmp -s "$work/p12.exe" "$build/bin/dmyayin.exe" && echo "ok   a failed signing leaves the program as it was" ||
  fail "a failed signing changed the program"
[ -z "$(find "$work" -name '*.tmp' -o -name '*.log')" ] || fail "signing left files behind"

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
