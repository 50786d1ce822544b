#!/bin/sh
# Starts nginx, where it is installed, as a real static web server for the
# tests and the benchmarks: serving <folder>/nginx_web (or --kok DIR) on a free
# port of 127.0.0.1. The port goes to <folder>/nginx.port (the tests read it
# from their working folder; no file means no nginx, and those tests skip),
# its process id to nginx.pid. It stops by itself after an hour at the latest
# (--omur SECONDS) or with stop_nginx.sh <folder>.
#   start_nginx.sh <folder> [--kok DIR] [--ayna] [--hizli] [--gunluk FORMAT | --gunluksuz]
#                  [--baglanti-hizi RATE] [--omur SECONDS]
# --ayna        a second server block (a mirror) with the same root; its port
#               goes to <folder>/nginx.mirror_port
# --hizli       as the benchmarks measure: two workers, sendfile, long
#               keep-alive (as root the workers drop to nobody: the served
#               files must be world-readable)
# --gunluk FMT  an access log in <folder>/nginx/access.log, one line per
#               request in nginx's log_format FMT
# --gunluksuz   no access log (nothing written per request while timing)
# --baglanti-hizi RATE  each connection's rate held to RATE (limit_rate: 6m
#               is 6 MB/s)
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
shift
web="$dir/nginx_web"
mirror=0 fast=0 log_format='' log=1 rate='' lifetime=3600
while [ $# -gt 0 ]; do
  case "$1" in
    --kok) web=$2; shift 2 ;;
    --ayna) mirror=1; shift ;;
    --hizli) fast=1; shift ;;
    --gunluk) log_format=$2; shift 2 ;;
    --gunluksuz) log=0; shift ;;
    --baglanti-hizi) rate=$2; shift 2 ;;
    --omur) lifetime=$2; shift 2 ;;
    *) echo "start_nginx.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
nginx=$(command -v nginx || true)
[ -n "$nginx" ] || { [ -x /usr/sbin/nginx ] && nginx=/usr/sbin/nginx; }
"$here/stop_nginx.sh" "$dir"
if [ -z "$nginx" ]; then
  echo "nginx is not installed: its tests skip"
  exit 0
fi

conf="$dir/nginx"
mkdir -p "$conf" "$web"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
mirror_port=$(free_port)

if [ $fast = 1 ]; then
  # One master, two workers: the benchmarks' clients open many connections.
  process_lines="worker_processes 2;"
  [ "$(id -u)" = 0 ] && process_lines="user nobody nogroup;
$process_lines"
  http_lines="sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_timeout 65;
  keepalive_requests 1000000;
  types { application/json json; }"
  connections=1024
else
  # One process (no workers under another account).
  process_lines="master_process off;
worker_processes 1;"
  http_lines=""
  connections=64
fi
if [ $log = 0 ]; then
  log_lines="access_log off;"
elif [ -n "$log_format" ]; then
  log_lines="log_format measured '$log_format';
  access_log $conf/access.log measured;"
else
  log_lines="access_log $conf/access.log;"
fi
[ -n "$rate" ] && http_lines="$http_lines
  limit_rate $rate;"
mirror_block=""
[ $mirror = 1 ] && mirror_block="server {
    listen 127.0.0.1:$mirror_port;
    root $web;
  }"

cat >"$conf/nginx.conf" <<CONF
daemon off;
$process_lines
pid $conf/nginx.pid;
error_log $conf/error.log;
events { worker_connections $connections; }
http {
  $log_lines
  $http_lines
  client_body_temp_path $conf/body;
  proxy_temp_path $conf/proxy;
  fastcgi_temp_path $conf/fastcgi;
  uwsgi_temp_path $conf/uwsgi;
  scgi_temp_path $conf/scgi;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port;
    root $web;
  }
  $mirror_block
}
CONF

if command -v setsid >/dev/null 2>&1; then detach=setsid; else detach=; fi
# All three standard streams are redirected: CTest must not wait for nginx
# through an inherited pipe.
$detach timeout "$lifetime" "$nginx" -p "$conf" -e "$conf/error.log" -c "$conf/nginx.conf" \
  </dev/null >"$conf/out.txt" 2>&1 &
echo $! >"$dir/nginx.pid"

tries=0
until python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$port" 2>/dev/null; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ]; then
    echo "nginx did not start within 10 s; its log:" >&2
    cat "$conf/error.log" "$conf/out.txt" >&2
    exit 1
  fi
  sleep 0.05
done
echo "$port" >"$dir/nginx.port"
[ $mirror = 1 ] && echo "$mirror_port" >"$dir/nginx.mirror_port"
echo "nginx serving $web on 127.0.0.1:$port (pid $(cat "$dir/nginx.pid"))"
