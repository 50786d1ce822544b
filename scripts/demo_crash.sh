#!/usr/bin/env bash
# The crash loop in under a minute, on 127.0.0.1 and as an operator sets it
# up: nginx serves a signed release whose game is a test program that
# crashes, and passes the launcher's report uploads (".../hata") to dmrapor;
# the silent launcher installs the game, starts it and watches it; its crash
# job sends the reports; dmrapor's page is photographed by headless Chromium.
#
# Usage: scripts/demo_crash.sh <folder holding Launcher, dmyayin, dmrapor and test_game>
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
key="$here/tests/keys/dev_release_key.pem"
work=$(mktemp -d /tmp/dm-demo-hata.XXXXXX)
# dmyayin signs only with a key file no one else may read; the checkout's copy is.
install -m 600 "$key" "$work/dev_release_key.pem"
key="$work/dev_release_key.pem"
shot="$here/build/demo_hata_sayfa.png"
nginx_pid=
rapor_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$rapor_pid" ] && kill "$rapor_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 100); do
    python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$1" 2>/dev/null && return
    sleep 0.05
  done
  echo "port $1 did not open" >&2
  exit 1
}

say "1. Yayın: oyunu açılır açılmaz çöken bir test programı (geliştirme anahtarıyla imzalı)"
content="$work/yayin/oyun/files"
mkdir -p "$content"
cp "$bin/test_game" "$content/Oyun"
"$bin/dmyayin" manifest "$content" "$work/yayin/oyun/manifest.json" --calistir Oyun \
  --arguman "oturum iz=Zindana_giris rapor=hata cok"
"$bin/dmyayin" imzala "$work/yayin/oyun/manifest.json" "$key"

say "2. dmrapor ve önündeki nginx 127.0.0.1 üzerinde başlıyor"
printf 'demo-parolasi\n' >"$work/parola"
rapor_port=$(free_port)
"$bin/dmrapor" sunucu --dinle "127.0.0.1:$rapor_port" --veri "$work/raporlar" --parola-dosyasi "$work/parola" \
  --vekil >"$work/dmrapor.log" 2>&1 &
rapor_pid=$!
wait_port "$rapor_port"
patch_port=$(free_port)
page_port=$(free_port)
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  default_type application/octet-stream;
  # The patch server: the release as files, the reports to dmrapor.
  server {
    listen 127.0.0.1:$patch_port;
    root $work/yayin;
    location ~ /hata\$ {
      client_max_body_size 300k;
      proxy_pass http://127.0.0.1:$rapor_port;
      proxy_set_header X-Real-IP \$remote_addr;
    }
  }
  # The operator's page.
  server {
    listen 127.0.0.1:$page_port;
    location / {
      proxy_pass http://127.0.0.1:$rapor_port;
      proxy_set_header X-Real-IP \$remote_addr;
    }
  }
}
CONF
nginx=$(command -v nginx || echo /usr/sbin/nginx)
"$nginx" -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" </dev/null >"$work/nginx/out.txt" 2>&1 &
nginx_pid=$!
wait_port "$patch_port"
wait_port "$page_port"
url="http://127.0.0.1:$patch_port/oyun/"
game="$work/oyun"

run_launcher() {
  local code=0
  "$bin/Launcher" --sessiz --kok "$game" --url "$url" "$@" || code=$?
  echo "(çıkış kodu $code)"
}

say "3. İlk kurulum"
run_launcher
chmod +x "$game/Oyun"  # a download carries no mark that lets Linux run it

say "4. Oyun başlatılıyor ve izleniyor: çöker, launcher raporu yazar ve gönderir"
run_launcher --baslat --izle
grep -a "HATA_OZET\|Gönderildi\|Kuyruk" "$game/LauncherData/Launcher.log" "$game/LauncherData/Hata.log" 2>/dev/null || true

say "5. Hata işi yeniden: yeni çökme yok, hiçbir şey ikinci kez gönderilmez"
"$bin/Launcher" --hata-isle --kok "$game" --url "$url"

say "6. Operatörün sayfası (kullanıcı operator, parola dosyadan)"
curl -s -u operator:demo-parolasi "http://127.0.0.1:$page_port/" | grep -o 'Toplam [0-9]* rapor'
if command -v chromium >/dev/null; then
  timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/chromium" \
    --window-size=1000,800 --screenshot="$shot" "http://operator:demo-parolasi@127.0.0.1:$page_port/" \
    >"$work/chromium.log" 2>&1
  echo "Ekran görüntüsü: $shot"
else
  echo "chromium kurulu değil (./run deps): ekran görüntüsü yok"
fi

say "Bitti: sunucular durduruluyor"
