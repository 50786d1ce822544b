#!/usr/bin/env bash
# The program players get, run once: the release folder's own Launcher.exe
# (stripped, compiled as shipped) installs a small release signed with the
# development key under wine, then finds nothing to do on a second run.
#   release_install_test.sh <release folder> <folder holding the Linux dmyayin> <wine prefix>
set -u
dist=$(cd "$1" && pwd)
publisher_bin=$(cd "$2" && pwd)
prefix=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
key="$source_dir/tests/keys/dev_release_key.pem"
work=$(mktemp -d /tmp/dl-release-install.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# dmyayin signs only with a key file no one else may read; the checkout's copy is.
install -m 600 "$key" "$work/dev_release_key.pem"
key="$work/dev_release_key.pem"

"$source_dir/tests/wine/prepare_prefix.sh" "$prefix" || fail "no wine prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

content="$work/release/files"
mkdir -p "$content/Veri" "$content/Ayarlar"
printf 'oyun istemcisi\n' >"$content/Duskmere.exe"
head -c 3000000 /dev/urandom >"$content/Veri/harita.pak"
for i in 1 2 3; do head -c $((70000 * i)) /dev/urandom >"$content/Veri/ses$i.ogg"; done
printf '[ViewPort]\r\nWidth=1280\r\n' >"$content/Ayarlar/Option.ini"
{
  "$publisher_bin/dmyayin" manifest "$content" "$work/release/manifest.json" --bir-kez Ayarlar/Option.ini &&
    "$publisher_bin/dmyayin" imzala "$work/release/manifest.json" "$key"
} >"$work/publish.log" 2>&1 || { cat "$work/publish.log"; fail "the release could not be published"; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/release" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/manifest.json')" 2>/dev/null && break
  sleep 0.1
done

game="$work/oyun"
mkdir -p "$game"
# The launcher lives in the game folder, as players keep it.
cp "$dist/Launcher.exe" "$game/Launcher.exe"
windows_game="Z:$(printf '%s' "$game" | tr / '\\')"
/usr/lib/wine/wineserver -p30 >/dev/null 2>&1 </dev/null
# run NAME: the silent launcher once; its output in $work/NAME.log, its code in $code.
run() {
  timeout -k 10 300 /usr/lib/wine/wine64 "$game/Launcher.exe" --sessiz --kok "$windows_game" \
    --url "http://127.0.0.1:$port/" >"$work/$1.log" 2>&1 </dev/null
  code=$?
}

run first
[ "$code" = 0 ] || { cat "$work/first.log"; fail "the first install ended with $code"; }
(cd "$content" && find . -type f | sort) >"$work/listed.txt"
while read -r f; do
  cmp -s "$content/$f" "$game/$f" || { cat "$work/first.log"; fail "$f differs after the install"; }
done <"$work/listed.txt"
echo "ok   the release folder's Launcher.exe installed $(wc -l <"$work/listed.txt") files"

run second
[ "$code" = 0 ] || { cat "$work/second.log"; fail "the second run ended with $code"; }
grep -q '^OZET .* indirilen=0 ' "$work/second.log" || { cat "$work/second.log"; fail "the second run downloaded again"; }
echo "ok   a second run finds nothing to do"
