#!/usr/bin/env bash
# The whole job in under a minute: a small release signed with the DEVELOPMENT
# key, served over HTTP on 127.0.0.1, installed by the silent launcher into an
# empty folder, checked again, damaged and repaired.
#
# Usage: scripts/demo.sh <folder holding Launcher and dmyayin>
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
key="$here/tests/keys/dev_release_key.pem"
work=$(mktemp -d /tmp/dm-demo.XXXXXX)
# dmyayin signs only with a key file no one else may read; the checkout's copy is.
install -m 600 "$key" "$work/dev_release_key.pem"
key="$work/dev_release_key.pem"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

say "1. Yayın hazırlanıyor (geliştirme anahtarıyla imzalı)"
content="$work/yayin/files"
mkdir -p "$content/Veri/Sesler" "$content/Ayarlar"
printf 'oyun istemcisi (örnek)\n' > "$content/Duskmere.exe"
head -c 3000000 /dev/urandom > "$content/Veri/harita.pak"
for i in 1 2 3 4 5 6 7 8; do head -c $((40000 * i)) /dev/urandom > "$content/Veri/Sesler/ses$i.ogg"; done
printf '[ViewPort]\r\nWidth=1280\r\n' > "$content/Ayarlar/Option.ini"
"$bin/dmyayin" manifest "$content" "$work/yayin/manifest.json" --bir-kez Ayarlar/Option.ini --fazlalari-sil
"$bin/dmyayin" imzala "$work/yayin/manifest.json" "$key"
"$bin/dmyayin" dogrula "$work/yayin"

say "2. Yama sunucusu 127.0.0.1 üzerinde başlıyor"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/yayin" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/manifest.json')" 2>/dev/null && break
  sleep 0.1
done
url="http://127.0.0.1:$port/"
game="$work/oyun"

run_launcher() {
  local code=0
  "$bin/Launcher" --sessiz --kok "$game" --url "$url" "$@" || code=$?
  echo "(çıkış kodu $code)"
}

say "3. Boş klasöre ilk kurulum"
run_launcher

say "4. Yeniden: yapılacak bir şey yok"
run_launcher

say "5. Bir dosya bozuluyor (aynı boyut, aynı zaman); --onar onarıyor"
damaged="$game/Veri/harita.pak"
touch -r "$damaged" "$work/stamp"
printf 'BOZUK' | dd of="$damaged" bs=1 seek=1000 conv=notrunc status=none
touch -r "$work/stamp" "$damaged"
run_launcher --onar

say "Bitti: sunucu durduruluyor"
