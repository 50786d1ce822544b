#!/bin/sh
# Stops the fault server start_server.sh started for <folder>, by its process
# id, and removes its port and pid files; then nginx (stop_nginx.sh). Nothing
# to do when none runs.
#   stop_server.sh <folder>
dir=$1
port="$dir/fault_server.port"
pid="$dir/fault_server.pid"

if [ -s "$pid" ]; then
  id=$(cat "$pid")
  # Only our server: the id may have been reused since.
  if tr '\0' ' ' <"/proc/$id/cmdline" 2>/dev/null | grep -q fault_server.py; then
    kill -TERM "$id" 2>/dev/null
    tries=0
    while kill -0 "$id" 2>/dev/null && [ $tries -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.05
    done
    kill -KILL "$id" 2>/dev/null
  fi
fi
rm -f "$port" "$pid"
"$(cd "$(dirname "$0")" && pwd)/stop_nginx.sh" "$dir"
exit 0
