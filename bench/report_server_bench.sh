#!/usr/bin/env bash
# dmrapor under load: how many crash reports per second it accepts durably
# (each answered 200 only after its transaction reached the disk) and the
# 99th-percentile latency of an upload, measured with wrk from Debian's
# packages against a release build on 127.0.0.1.
#
# Every request is a distinct, well-formed launcher report of about 1.5 KB
# with its own id (the first 32 hex digits of its SHA-256), spread over 50
# signatures and 5 versions, so each accepted request is one new row. The
# ids are made beforehand (python3); wrk's Lua script builds the same bodies.
# After each round the rows in the store are counted: every report answered
# 200 must be there (the store may hold a few more: those in flight when wrk
# stopped counting).
#
# Stores: SQLite in a folder on the build's disk (not /tmp, which may be
# memory), and PostgreSQL when DL_BENCH_POSTGRES names a libpq connection
# string (an empty database the benchmark may fill).
#
# Usage: bench/report_server_bench.sh <folder holding dmrapor>
#   DL_BENCH_SECONDS (default 10), DL_BENCH_CONNECTIONS (default "16 64").
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${DL_BENCH_SECONDS:-10}
connections=${DL_BENCH_CONNECTIONS:-"16 64"}
target=2000
command -v wrk >/dev/null || { echo "wrk is not installed (./run deps)" >&2; exit 1; }
work=$(mktemp -d "$here/build/report_bench.XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The bodies: prefix .. (n % 50) .. middle .. (n % 5) .. rest .. n .. tail.
python3 - "$work" 400000 <<'PY'
import hashlib, sys
work, count = sys.argv[1], int(sys.argv[2])
prefix = "Tur: cokme\r\nHesap: -\r\nKarakter: -\r\nBolge: Kuzey\r\nKonum: -\r\nSurum: 1."
middle = "\r\nHata: Erişim ihlali (geçersiz bellek okuma / yazma) (0xC0000005) @ Oyun.exe + 0x4"
rest = "\r\nZaman: 14.12.2026 19:00:00\r\n\r\nRapor no: "
tail = "\r\n" + "".join("12:00:%02d.000|asama|bölge yükleniyor, adım %d\r\n" % (i % 60, i) for i in range(28))
with open(work + "/parts.lua", "w", encoding="utf-8") as f:
    for name, value in (("prefix", prefix), ("middle", middle), ("rest", rest), ("tail", tail)):
        f.write("%s = %s\n" % (name, '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("\r", "\\r").replace("\n", "\\n") + '"'))
with open(work + "/ids.txt", "w") as f:
    for n in range(count):
        body = prefix + str(n % 5) + middle + str(n % 50) + rest + str(n) + tail
        f.write(hashlib.sha256(body.encode("utf-8")).hexdigest()[:32] + "\n")
PY

cat > "$work/post.lua" <<EOF
dofile("$work/parts.lua")
local next_thread = 0
function setup(thread)
  thread:set("first", next_thread)
  next_thread = next_thread + 1
end
function init(args)
  ids = {}
  for line in io.lines("$work/ids.txt") do ids[#ids + 1] = line end
  n = first
end
-- Two threads: one takes the even reports, the other the odd ones.
function request()
  local i = n % #ids
  n = n + 2
  local body = prefix .. (i % 5) .. middle .. (i % 50) .. rest .. i .. tail
  return wrk.format("POST", "/oyun/hata", {
    ["X-DM-Rapor-Tur"] = "cokme", ["X-DM-Rapor-Kimlik"] = ids[i + 1], ["X-DM-Rapor-Parca"] = "rapor",
    ["Content-Type"] = "application/octet-stream", ["User-Agent"] = "DmLauncher/1.0" }, body)
end
function done(summary, latency, requests)
  local bad = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout
  io.write(string.format("SONUC istek=%d hatali=%d sure_us=%d p50_us=%d p99_us=%d\n", summary.requests, bad,
    summary.duration, latency:percentile(50), latency:percentile(99)))
end
EOF

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

count_rows() {
  if [ "$1" = sqlite ]; then
    python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from reports').fetchone()[0])" "$work/veri/raporlar.sqlite"
  else
    psql "$DL_BENCH_POSTGRES" -Atc "select count(*) from reports"
  fi
}

run_round() {  # store connections
  local store=$1 c=$2 port store_args
  rm -rf "$work/veri"
  if [ "$store" = sqlite ]; then
    store_args=(--veri "$work/veri")
  else
    psql "$DL_BENCH_POSTGRES" -qc "drop table if exists reports; drop table if exists signatures" >/dev/null
    store_args=(--postgres "$DL_BENCH_POSTGRES")
  fi
  port=$(free_port)
  "$bin/dmrapor" sunucu --dinle "127.0.0.1:$port" "${store_args[@]}" --adres-siniri 0 --baglanti 256 \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q "dinliyor" "$work/server.log" 2>/dev/null && break; sleep 0.05; done
  wrk -t2 -c"$c" -d"${seconds}s" --latency -s "$work/post.lua" "http://127.0.0.1:$port" >"$work/wrk.txt" 2>&1
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
  local line requests bad micros p50 p99 rows
  line=$(grep '^SONUC ' "$work/wrk.txt") || { cat "$work/wrk.txt"; return 1; }
  requests=$(sed 's/.*istek=\([0-9]*\).*/\1/' <<<"$line")
  bad=$(sed 's/.*hatali=\([0-9]*\).*/\1/' <<<"$line")
  micros=$(sed 's/.*sure_us=\([0-9]*\).*/\1/' <<<"$line")
  p50=$(sed 's/.*p50_us=\([0-9]*\).*/\1/' <<<"$line")
  p99=$(sed 's/.*p99_us=\([0-9]*\).*/\1/' <<<"$line")
  rows=$(count_rows "$store")
  python3 - "$store" "$c" "$requests" "$bad" "$micros" "$p50" "$p99" "$rows" "$target" <<'PY'
import sys
store = sys.argv[1]
c, requests, bad, micros, p50, p99, rows, target = map(int, sys.argv[2:])
accepted = requests - bad
rate = accepted / (micros / 1e6)
print("%-10s %5d %9d %9d %10.0f %8.2f %8.2f %7.2fx%s" % (store, c, accepted, rows, rate, p50 / 1000, p99 / 1000,
      rate / target, "" if rows >= accepted else "  LOST: the store holds %d of %d answered 200" % (rows, accepted)))
PY
}

echo "dmrapor: accepted reports per second (durable) and upload latency, ${seconds} s per round, wrk 2 threads"
printf '%-10s %5s %9s %9s %10s %8s %8s %8s\n' store conn accepted stored "per sec" "p50 ms" "p99 ms" "/ ${target}/s"
for c in $connections; do run_round sqlite "$c"; done
if [ -n "${DL_BENCH_POSTGRES:-}" ]; then
  for c in $connections; do run_round postgres "$c"; done
fi
