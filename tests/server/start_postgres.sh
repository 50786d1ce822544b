#!/bin/sh
# A private PostgreSQL cluster for a CTest fixture: made in a fresh folder
# under /tmp, listening only on a Unix socket there, with trust for its one
# user. The libpq connection string goes to <folder>/postgres.conninfo (the
# tests read it from their working folder), the cluster's folder to
# postgres.dir. Without the server programs nothing is made and the tests that
# need the cluster skip.
#   start_postgres.sh <folder>
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
"$here/stop_postgres.sh" "$dir"
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "no PostgreSQL server programs: the PostgreSQL store is not tested"
  exit 0
fi
cluster=$(mktemp -d /tmp/dmrapor_pg.XXXXXX)
echo "$cluster" >"$dir/postgres.dir"
# The server refuses to run as root; then it runs as the system's postgres user.
if [ "$(id -u)" = 0 ]; then
  chown postgres "$cluster"
  as="runuser -u postgres --"
else
  as=
fi
$as "$bin/initdb" -D "$cluster/data" -A trust -U dmrapor -E UTF8 --no-sync >"$cluster/initdb.log" 2>&1 || {
  cat "$cluster/initdb.log" >&2
  exit 1
}
# fsync off: the tests check the store's behaviour, not the disk's.
$as "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 30 \
  -o "-k $cluster -c listen_addresses= -p 5432 -F" start >/dev/null || {
  cat "$cluster/server.log" >&2
  exit 1
}
echo "host=$cluster port=5432 user=dmrapor dbname=postgres" >"$dir/postgres.conninfo"
