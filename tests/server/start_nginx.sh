#!/bin/sh
# Starts nginx, where it is installed, for the tests that need a real static
# web server: one process (no workers under another account) serving
# <folder>/nginx_web on a free port of 127.0.0.1. The port goes to
# <folder>/nginx.port (the tests read it from their working folder; no file
# means no nginx, and those tests skip), its process id to nginx.pid. It stops
# by itself after an hour at the latest.
#   start_nginx.sh <folder>
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
nginx=$(command -v nginx || true)
[ -n "$nginx" ] || { [ -x /usr/sbin/nginx ] && nginx=/usr/sbin/nginx; }
"$here/stop_nginx.sh" "$dir"
if [ -z "$nginx" ]; then
  echo "nginx is not installed: its tests skip"
  exit 0
fi

conf="$dir/nginx"
web="$dir/nginx_web"
mkdir -p "$conf" "$web"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$conf/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $conf/nginx.pid;
error_log $conf/error.log;
events { worker_connections 64; }
http {
  access_log $conf/access.log;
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
}
CONF

if command -v setsid >/dev/null 2>&1; then detach=setsid; else detach=; fi
# All three standard streams are redirected: CTest must not wait for nginx
# through an inherited pipe.
$detach timeout 3600 "$nginx" -p "$conf" -e "$conf/error.log" -c "$conf/nginx.conf" \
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
echo "nginx serving $web on 127.0.0.1:$port (pid $(cat "$dir/nginx.pid"))"
