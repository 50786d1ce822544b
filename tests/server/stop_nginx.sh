#!/bin/sh
# Stops the nginx start_nginx.sh started for <folder> and removes its port and
# pid files and what the tests left to serve. Nothing to do when none runs.
#   stop_nginx.sh <folder>
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
# Started through timeout, whose command line names nginx too.
"$here/stop_process.sh" "$dir/nginx.pid" nginx
rm -f "$dir/nginx.port" "$dir/nginx.mirror_port"
rm -rf "$dir/nginx_web"
exit 0
