#!/bin/sh
# Stops the cluster start_postgres.sh made for <folder> and removes it.
#   stop_postgres.sh <folder>
dir=$1
[ -s "$dir/postgres.dir" ] || exit 0
cluster=$(cat "$dir/postgres.dir")
rm -f "$dir/postgres.dir" "$dir/postgres.conninfo"
case "$cluster" in /tmp/dmrapor_pg.*) ;; *) exit 0 ;; esac
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -n "$bin" ] && [ -d "$cluster/data" ]; then
  if [ "$(id -u)" = 0 ]; then as="runuser -u postgres --"; else as=; fi
  $as "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1
fi
rm -rf "$cluster"
