#!/usr/bin/env bash
# The build's check of DL_RELEASE_PUBLIC_KEY and the launcher's parser give one
# verdict: each setting of the table configures exactly when the program reads
# it, and to the same keys under the same names. A setting that configures but
# does not parse would build a launcher that trusts no key.
#   release_key_table_test.sh <cmake> <release_keys_probe>
set -u
cmake=$1
probe=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
failures=0

k1=1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df
k2=d30478df35f214dd7ddc0b7c2fba1384e1ff85592ab4b0574f38ec5cb022a5d0
k3=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a
k4=3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c
k5=fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025

# setting | "refused" or the keys, "name=key" separated by blanks
table=(
  "$k1|tarnh-2026-11=$k1"
  "${k1^^}|tarnh-2026-11=$k1"
  "$k1,$k2|tarnh-2026-11=$k1 anahtar-2=$k2"
  "$k1;$k2|tarnh-2026-11=$k1 anahtar-2=$k2"
  " $k1 ;	$k2,|tarnh-2026-11=$k1 anahtar-2=$k2"
  "eski=$k1;yeni.2027_a-b=$k2|eski=$k1 yeni.2027_a-b=$k2"
  "$k2,gelistirme=$k1|tarnh-2026-11=$k2 gelistirme=$k1"
  "gelistirme=$k1,$k2|gelistirme=$k1 anahtar-2=$k2"
  "anahtar-1=$k1,$k2|anahtar-1=$k1 anahtar-2=$k2"
  "anahtar-02=$k2,$k1|anahtar-02=$k2 anahtar-2=$k1"
  "$k1,$k2,$k3,$k4|tarnh-2026-11=$k1 anahtar-2=$k2 anahtar-3=$k3 anahtar-4=$k4"
  "anahtar-2=$k1,$k2|refused"
  "anahtar-3=$k1,$k2,$k3|refused"
  "$k2,tarnh-2026-11=$k1|refused"
  "a=$k1,a=$k2|refused"
  "$k1,${k1^^}|refused"
  "$k1,$k2,$k3,$k4,$k5|refused"
  "$k1,$k1,$k3,$k4,$k5|refused"
  "|refused"
  " ,; |refused"
  "${k1:1}|refused"
  "${k1}0|refused"
  "=$k1|refused"
  "ş=$k1|refused"
  "$(printf 'a%.0s' {1..33})=$k1|refused"
  "$(printf 'a%.0s' {1..32})=$k1|$(printf 'a%.0s' {1..32})=$k1"
  "$k1,${k2:1}|refused"
  "a=b=$k1|refused"
)

for row in "${table[@]}"; do
  setting=${row%|*}
  wanted=${row##*|}
  # The configuration's verdict: the keys it printed, or refused.
  if out=$("$cmake" "-DDL_RELEASE_PUBLIC_KEY=$setting" -P "$source_dir/cmake/DlReleaseSettings.cmake" 2>&1); then
    configured=$(sed -n 's/^-- Release key //p' <<<"$out" | tr '\n' ' ' | sed 's/ $//')
  else
    configured=refused
  fi
  if out=$("$probe" "$setting" 2>&1); then
    parsed=$(tr '\n' ' ' <<<"$out" | sed 's/ $//')
  else
    parsed=refused
  fi
  if [ "$configured" = "$wanted" ] && [ "$parsed" = "$wanted" ]; then
    echo "ok   [$setting]"
  else
    failures=$((failures + 1))
    echo "FAIL [$setting]"
    echo "    wanted:     $wanted"
    echo "    configures: $configured"
    echo "    program:    $parsed"
  fi
done

echo "$failures failure(s)"
[ "$failures" = 0 ]
