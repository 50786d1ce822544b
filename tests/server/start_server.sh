#!/bin/sh
# Starts fault_server.py in the background for a CTest fixture and returns once
# it listens, then nginx beside it (start_nginx.sh). The port goes to
# <folder>/fault_server.port (the tests read it from their working folder), its
# process id to fault_server.pid, its log to fault_server.log. The server stops
# by itself after an hour at the latest, so an interrupted test run never
# leaves it behind for long.
#   start_server.sh <folder> [fault_server.py options...]
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
shift
port="$dir/fault_server.port"
pid="$dir/fault_server.pid"
log="$dir/fault_server.log"

mkdir -p "$dir"
# A server left over from an interrupted run of this build folder.
"$here/stop_server.sh" "$dir"

if command -v setsid >/dev/null 2>&1; then detach=setsid; else detach=; fi
# All three standard streams are redirected: CTest must not wait for the
# server through an inherited pipe.
$detach python3 "$here/fault_server.py" --port-file "$port" --pid-file "$pid" \
  --max-seconds 3600 "$@" </dev/null >"$log" 2>&1 &

tries=0
while [ ! -s "$port" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ]; then
    echo "fault server did not start within 10 s; its log:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
echo "fault server listening on 127.0.0.1:$(cat "$port") (pid $(cat "$pid"))"
# The real static web server rides on the same fixture.
"$here/start_nginx.sh" "$dir"
