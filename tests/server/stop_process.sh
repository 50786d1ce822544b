#!/bin/sh
# Stops the process whose id <pid file> holds, when its command line still
# names <what> (the id may have been reused since): TERM, then KILL after
# five seconds. Removes the pid file. Nothing to do when none runs.
#   stop_process.sh <pid file> <what>
pid=$1
if [ -s "$pid" ]; then
  id=$(cat "$pid")
  if tr '\0' ' ' <"/proc/$id/cmdline" 2>/dev/null | grep -q "$2"; then
    kill -TERM "$id" 2>/dev/null
    tries=0
    while kill -0 "$id" 2>/dev/null && [ $tries -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.05
    done
    kill -KILL "$id" 2>/dev/null
  fi
fi
rm -f "$pid"
exit 0
