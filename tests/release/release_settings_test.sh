#!/usr/bin/env bash
# The release build refuses development settings, and ./run release's script
# hands the operator's settings to CMake. Configuration only: nothing is built.
#   release_settings_test.sh <cmake>
set -u
cmake=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

dev_key=1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df
real_key=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a
second_dev_key=d30478df35f214dd7ddc0b7c2fba1384e1ff85592ab4b0574f38ec5cb022a5d0
new_key=3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c
url=https://patch.example.org/oyun/

# expect NAME WANTED_EXIT TEXT COMMAND...: the command ends with WANTED_EXIT
# (0, or anything else for "refused") and its output holds every line of TEXT.
expect() {
  local name=$1 wanted=$2 text=$3
  shift 3
  local out="$work/out" status=0
  "$@" >"$out" 2>&1 || status=$?
  local ok=1
  if [ "$wanted" = 0 ]; then [ "$status" = 0 ] || ok=0; else [ "$status" != 0 ] || ok=0; fi
  local line
  while IFS= read -r line; do grep -qF -- "$line" "$out" || ok=0; done <<<"$text"
  if [ "$ok" = 0 ]; then
    failures=$((failures + 1))
    echo "FAIL [$name]: exit $status (wanted $wanted), wanted text: $text"
    sed 's/^/    | /' "$out"
  else
    echo "ok   [$name]"
  fi
}

# The checks alone, as CMake runs them for every configuration.
check() { "$cmake" "$@" -P "$source_dir/cmake/DlReleaseSettings.cmake"; }
refuse=1
expect "development build, defaults" 0 "Release settings accepted" check
expect "development build, key not hex" $refuse "must be 64 hexadecimal characters" check -DDL_RELEASE_PUBLIC_KEY=xyz
expect "release, defaults" $refuse "DL_RELEASE_PUBLIC_KEY is the DEVELOPMENT key" check -DDL_RELEASE=ON
expect "release, development key in capitals" $refuse "DL_RELEASE_PUBLIC_KEY is the DEVELOPMENT key" \
  check -DDL_RELEASE=ON "-DDL_RELEASE_PUBLIC_KEY=${dev_key^^}" -DDL_DEFAULT_BASE_URL=$url -DDL_COMPANY_NAME=X
expect "release, empty key" $refuse "DL_RELEASE_PUBLIC_KEY is not set" check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=
expect "release, key too short" $refuse "must be 64 hexadecimal characters" \
  check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=${real_key:1}
expect "release, development key allowed" 0 "THIS RELEASE TRUSTS THE DEVELOPMENT KEY" \
  check -DDL_RELEASE=ON -DDL_ALLOW_DEV_KEY=ON -DDL_DEFAULT_BASE_URL=$url -DDL_COMPANY_NAME=X
expect "release, placeholder server" $refuse "DL_DEFAULT_BASE_URL is the placeholder" \
  check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=$real_key -DDL_COMPANY_NAME=X
expect "release, empty server" $refuse "DL_DEFAULT_BASE_URL is empty" \
  check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=$real_key -DDL_DEFAULT_BASE_URL= -DDL_COMPANY_NAME=X
for bad in ftp://patch.example.org/oyun/ https://patch.example.org/oyun patch.example.org/oyun/ https:///oyun/; do
  expect "release, server $bad" $refuse "DL_DEFAULT_BASE_URL must be an http:// or https:// folder" \
    check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=$real_key -DDL_DEFAULT_BASE_URL=$bad -DDL_COMPANY_NAME=X
done
expect "release, no company" $refuse "DL_COMPANY_NAME is not set" \
  check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=$real_key -DDL_DEFAULT_BASE_URL=$url
expect "release, server root" 0 "Release settings accepted" \
  check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=$real_key -DDL_DEFAULT_BASE_URL=http://10.0.0.5:8080/ -DDL_COMPANY_NAME=X
expect "release, everything given" 0 "Release settings accepted" \
  check -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=$real_key -DDL_DEFAULT_BASE_URL=$url "-DDL_COMPANY_NAME=Ağ Oyun A.Ş."

# A key rotation: a short list of keys, each optionally named.
release_with() {
  check -DDL_RELEASE=ON "-DDL_RELEASE_PUBLIC_KEY=$1" -DDL_DEFAULT_BASE_URL=$url -DDL_COMPANY_NAME=X "${@:2}"
}
expect "release, two keys" 0 "Release settings accepted" release_with "$real_key,$new_key"
expect "release, two named keys as a CMake list" 0 "Release settings accepted" release_with "eski=$real_key;yeni=$new_key"
expect "release, four keys" 0 "Release settings accepted" \
  release_with "$real_key,$new_key,${second_dev_key//d/e},${real_key//d/e}"
expect "release, five keys" $refuse "at most 4 keys, not 5" \
  release_with "$real_key,$new_key,${second_dev_key//d/e},${real_key//d/e},${new_key//3/4}"
expect "release, a key twice" $refuse "DL_RELEASE_PUBLIC_KEY: the key" release_with "$real_key,${real_key^^}"
expect "release, a name twice" $refuse "the name a is given twice" release_with "a=$real_key,a=$new_key"
expect "release, a bad name" $refuse "the key name \"ş\" must be" release_with "ş=$real_key"
expect "release, one key of the list too short" $refuse "must be 64 hexadecimal characters" \
  release_with "$real_key,${new_key:1}"
expect "release, development key among others" $refuse "DL_RELEASE_PUBLIC_KEY is the DEVELOPMENT key" \
  release_with "$real_key,$dev_key"
expect "release, second development key" $refuse "DL_RELEASE_PUBLIC_KEY is the DEVELOPMENT key" \
  release_with "$new_key,$second_dev_key"
expect "development build, both development keys" 0 "Release settings accepted" \
  check "-DDL_RELEASE_PUBLIC_KEY=$dev_key,gelistirme-2=$second_dev_key"

# The generation floor: a UTC time in the one form the launcher reads.
expect "release, a floor given" 0 "Release settings accepted" \
  release_with "$real_key" -DDL_GENERATION_FLOOR=2026-12-14T09:30:00Z
for bad in 2026-12-14 "2026-12-14 09:30:00" 2026-12-14T09:30:00+03:00 2026-13-01T00:00:00Z 1969-12-31T23:59:59Z ""; do
  expect "release, floor '$bad'" $refuse "DL_GENERATION_FLOOR must be a UTC time" \
    release_with "$real_key" "-DDL_GENERATION_FLOOR=$bad"
done

# The product a launcher takes releases for, and its channel.
expect "release, product and channel" 0 "Release settings accepted" \
  release_with "$real_key" -DDL_PRODUCT_NAME=tarnhollow -DDL_PRODUCT_CHANNEL=test
expect "release, product with a quote" $refuse "DL_PRODUCT_NAME must be at most 64 of" \
  release_with "$real_key" '-DDL_PRODUCT_NAME=a"b'
expect "release, channel without product" $refuse "DL_PRODUCT_CHANNEL needs DL_PRODUCT_NAME" \
  release_with "$real_key" -DDL_PRODUCT_CHANNEL=test

# ./run release's script: its own refusals come before any build; the settings
# it takes from the environment and the command line reach CMake's checks.
# release [NAME=VALUE...] [-- ARGUMENTS...]
release() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  env -u DL_RELEASE_PUBLIC_KEY -u DL_DEFAULT_BASE_URL -u DL_COMPANY_NAME -u DL_GENERATION_FLOOR -u DL_PRODUCT_NAME \
    -u DL_PRODUCT_CHANNEL -u DL_ALLOW_DEV_KEY \
    -u DL_SIGN_CERT -u DL_SIGN_KEY -u DL_SIGN_PKCS12 -u DL_SIGN_TIMESTAMP_URL -u DL_SIGN_NO_TIMESTAMP \
    DL_RELEASE_BUILD_DIR="$work/build" PATH="$(dirname "$cmake"):$PATH" "${settings[@]}" \
    "$source_dir/scripts/release.sh" --yalniz-denetle "$@"
}
touch "$work/cert.pem" "$work/key.pem"
expect "script, unknown argument" $refuse "unknown argument '--hizli'" release -- --hizli
expect "script, certificate without key" $refuse "signing needs both DL_SIGN_CERT and DL_SIGN_KEY" \
  release DL_SIGN_CERT="$work/cert.pem"
expect "script, certificate and PKCS#12" $refuse "either DL_SIGN_PKCS12 or DL_SIGN_CERT" \
  release DL_SIGN_CERT="$work/cert.pem" DL_SIGN_KEY="$work/key.pem" DL_SIGN_PKCS12="$work/key.pem"
expect "script, signing without a time stamp" $refuse "signing needs DL_SIGN_TIMESTAMP_URL" \
  release DL_SIGN_CERT="$work/cert.pem" DL_SIGN_KEY="$work/key.pem"
expect "script, nothing given" $refuse "DL_RELEASE_PUBLIC_KEY is the DEVELOPMENT key" release
expect "script, key from the environment" $refuse "DL_DEFAULT_BASE_URL is the placeholder" \
  release DL_RELEASE_PUBLIC_KEY=$real_key
# The flag lets the development key through (the next check refuses), and -D
# settings are handed on.
expect "script, development key flag" $refuse $'DL_COMPANY_NAME is not set\nmay trust the DEVELOPMENT' \
  release -- --gelistirme-anahtari -DDL_DEFAULT_BASE_URL=$url
expect "script, development key from the environment" $refuse $'DL_COMPANY_NAME is not set\nmay trust the DEVELOPMENT' \
  release DL_ALLOW_DEV_KEY=1 DL_DEFAULT_BASE_URL=$url
expect "script, product from the environment" $refuse "DL_PRODUCT_NAME must be at most 64 of" \
  release DL_RELEASE_PUBLIC_KEY=$real_key DL_DEFAULT_BASE_URL=$url DL_COMPANY_NAME=X "DL_PRODUCT_NAME=iki kelime"
expect "script, floor from the environment" $refuse "DL_GENERATION_FLOOR must be a UTC time" \
  release DL_RELEASE_PUBLIC_KEY=$real_key DL_DEFAULT_BASE_URL=$url DL_COMPANY_NAME=X DL_GENERATION_FLOOR=yarin

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
