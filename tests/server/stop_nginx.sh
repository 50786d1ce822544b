#!/bin/sh
# Stops the nginx start_nginx.sh started for <folder> and removes its port and
# pid files and what the tests left to serve. Nothing to do when none runs.
#   stop_nginx.sh <folder>
dir=$1
pid="$dir/nginx.pid"

if [ -s "$pid" ]; then
  id=$(cat "$pid")
  # Only our server (started through timeout): the id may have been reused since.
  if tr '\0' ' ' <"/proc/$id/cmdline" 2>/dev/null | grep -q nginx; then
    kill -TERM "$id" 2>/dev/null
    tries=0
    while kill -0 "$id" 2>/dev/null && [ $tries -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.05
    done
    kill -KILL "$id" 2>/dev/null
  fi
fi
rm -f "$dir/nginx.port" "$pid"
rm -rf "$dir/nginx_web"
exit 0
