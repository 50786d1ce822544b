#!/usr/bin/env bash
# ./run release: the shipped Windows programs, built from the operator's
# settings, stripped, signed when a certificate is given, in one folder.
#
#   ./run release [--gelistirme-anahtari] [-DSETTING=VALUE ...]
#
# Settings come from the environment variables of the same name listed in
# RELEASE_SETTINGS, and from -D arguments, which are handed to CMake as they are
# (they win over the environment). CMake refuses a release without the real
# public key, patch server and company (cmake/DlReleaseSettings.cmake).
# --gelistirme-anahtari (or DL_ALLOW_DEV_KEY=1) lets a test release trust the
# development key.
#
# Signing (scripts/sign_release.sh): DL_SIGN_CERT + DL_SIGN_KEY or DL_SIGN_PKCS12,
# with DL_SIGN_TIMESTAMP_URL (or DL_SIGN_NO_TIMESTAMP=1 for a test release).
#
# DL_RELEASE_BUILD_DIR (build/release) and DL_RELEASE_DIST (dist) move the
# build and the output; --yalniz-denetle stops after the settings are checked
# (configuration only, no build).
set -euo pipefail
cd "$(dirname "$0")/.."

# Every setting a release build takes from the environment. A new CMake
# setting is forwarded by adding its name here.
RELEASE_SETTINGS=(DL_RELEASE_PUBLIC_KEY DL_DEFAULT_BASE_URL DL_COMPANY_NAME DL_GENERATION_FLOOR
                  DL_PRODUCT_NAME DL_PRODUCT_CHANNEL
                  DL_LINK_PORTAL DL_LINK_TOPLULUK DL_LINK_VIDEO DL_LINK_KRONIK)

fail() { echo "release: $*" >&2; exit 2; }

allow_dev_key=${DL_ALLOW_DEV_KEY:-0}
check_only=0
forwarded=()
for arg in "$@"; do
  case "$arg" in
    --gelistirme-anahtari) allow_dev_key=1 ;;
    --yalniz-denetle) check_only=1 ;;
    -D?*=*) forwarded+=("$arg") ;;
    *) fail "unknown argument '$arg' (usage: ./run release [--gelistirme-anahtari] [--yalniz-denetle] [-DSETTING=VALUE ...])" ;;
  esac
done
case "$allow_dev_key" in 1|ON|on|yes|true) allow_dev_key=1 ;; *) allow_dev_key=0 ;; esac

# Signing is checked before the long build: a half-given certificate or a
# missing time-stamp server fails now.
sign=0
if [ -n "${DL_SIGN_CERT:-}${DL_SIGN_KEY:-}${DL_SIGN_PKCS12:-}" ]; then
  sign=1
  if [ -n "${DL_SIGN_PKCS12:-}" ]; then
    [ -z "${DL_SIGN_CERT:-}${DL_SIGN_KEY:-}" ] || fail "give either DL_SIGN_PKCS12 or DL_SIGN_CERT + DL_SIGN_KEY, not both"
    [ -r "$DL_SIGN_PKCS12" ] || fail "DL_SIGN_PKCS12: cannot read $DL_SIGN_PKCS12"
  else
    [ -n "${DL_SIGN_CERT:-}" ] && [ -n "${DL_SIGN_KEY:-}" ] || fail "signing needs both DL_SIGN_CERT and DL_SIGN_KEY"
    [ -r "$DL_SIGN_CERT" ] || fail "DL_SIGN_CERT: cannot read $DL_SIGN_CERT"
    [ -r "$DL_SIGN_KEY" ] || fail "DL_SIGN_KEY: cannot read $DL_SIGN_KEY"
  fi
  if [ -z "${DL_SIGN_TIMESTAMP_URL:-}" ]; then
    [ "${DL_SIGN_NO_TIMESTAMP:-0}" = 1 ] ||
      fail "signing needs DL_SIGN_TIMESTAMP_URL (a signature without a time stamp dies with the certificate); DL_SIGN_NO_TIMESTAMP=1 for a test release"
    echo "release: WARNING: signing without a time stamp (DL_SIGN_NO_TIMESTAMP=1)" >&2
  fi
  command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (Debian package osslsigncode)"
fi

defines=()
for name in "${RELEASE_SETTINGS[@]}"; do
  if [ -n "${!name+set}" ]; then defines+=("-D$name=${!name}"); fi
done
if [ "$allow_dev_key" = 1 ]; then
  defines+=(-DDL_ALLOW_DEV_KEY=ON)
  cat >&2 <<'WARN'
release: ************************************************************
release:   --gelistirme-anahtari: the release may trust the DEVELOPMENT
release:   key. Anyone can sign manifests for it. Test releases only;
release:   never hand these programs to players.
release: ************************************************************
WARN
else
  defines+=(-DDL_ALLOW_DEV_KEY=OFF)
fi

build=${DL_RELEASE_BUILD_DIR:-build/release}
dist=${DL_RELEASE_DIST:-dist}

# --fresh: only the settings given now count, never those of an earlier run
# left in the build folder's cache.
echo "== configure $build"
mkdir -p "$build"
log="$build/configure.log"
cmake --preset release -B "$build" --fresh "${defines[@]}" "${forwarded[@]}" >"$log" 2>&1 || {
  cat "$log" >&2
  fail "configuration refused (see above)"
}
grep -A9 "CMake Warning" "$log" >&2 || true
[ "$check_only" = 0 ] || { echo "release: settings accepted"; exit 0; }

echo "== build $build (Launcher, dmyayin)"
cmake --build "$build" --target Launcher dmyayin

version=$(sed -n 's/^#define DL_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/dl_version.h")
[ -n "$version" ] || fail "no version in $build/generated/dl_version.h"
out="$dist/DmLauncher-$version"
[ "$sign" = 1 ] || echo "release: the programs are NOT signed (no DL_SIGN_CERT/DL_SIGN_KEY or DL_SIGN_PKCS12)" >&2
scripts/release_folder.sh "$build" "$out"
echo "release: link maps in $build/maps"
