#!/bin/sh
# Stops the fault server start_server.sh started for <folder>, by its process
# id, and removes its port and pid files; then nginx (stop_nginx.sh). Nothing
# to do when none runs.
#   stop_server.sh <folder>
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
"$here/stop_process.sh" "$dir/fault_server.pid" fault_server.py
rm -f "$dir/fault_server.port"
"$here/stop_nginx.sh" "$dir"
exit 0
