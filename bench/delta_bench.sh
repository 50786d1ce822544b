#!/usr/bin/env bash
# What an update of one large file costs the launcher, side by side in one run
# with the standard tools that fetch only what changed, over the same nginx on
# 127.0.0.1. One file of about 1.5 GB of pseudo-random bytes is installed at
# its old version; three new versions of it are published:
#   (a) 1% of it changed, in 256 KiB regions scattered through the file,
#   (b) 4 MiB inserted near the start (1 MiB in),
#   (c) 10% appended.
# For each change, starting from the same old copy:
#   - launcher: a run against the release as the publisher makes it (manifest,
#     signature and the block index beside them);
#   - launcher, no index: the same release with the block index left out of its
#     manifest, so the launcher downloads the whole file as before block
#     indexes existed;
#   - zsync -i <old copy>: its control file made by zsyncmake, served by the
#     same nginx;
#   - rsync: a daemon on 127.0.0.1, the old copy updated by its delta transfer;
#   - curl: the whole new file, for reference.
# Bytes received: the sum of nginx's $bytes_sent (headers included) over the
# requests each run made, and rsync's own "Total bytes received". Wall time of
# the whole client process; peak resident memory of the client (/usr/bin/time).
# Every result is compared byte for byte with the new file (untimed).
#
# Targets: the launcher receives at most 1.25x zsync's bytes for each change,
# and takes no longer than zsync and rsync. The page cache is warm for all:
# the files are written just before, the old copy is copied into place and
# `sync` runs (untimed) before every timed run.
#
# The launcher's old installation is made by the launcher itself (a fresh
# install of the old release and a second start that hashes the unflushed
# large file), so its hash cache knows the old file as a player's would; each
# launcher run starts from a copy of that folder (cp -a keeps the times the
# cache keys on).
#
# Usage: bench/delta_bench.sh [folder holding Launcher and dmyayin]  (default build/bench/bin)
# Environment: DL_BENCH_SCALE (default 1 = 1.5 GB; 0.05 for a quick look),
# DL_BENCH_REPEATS (default 1; the best round is shown), DL_DELTA_BENCH_CHANGES
# (default "a b c"), DL_DELTA_BENCH_TMP (where the work folder is made, default
# /tmp; it needs about 7 GB at full scale and is removed at the end), DL_BENCH_WIN32
# (a folder holding the shipped 32-bit Launcher.exe: it runs the update under
# wine too, for its peak memory; bench/win32_launcher.sh).
# shellcheck disable=SC2317  # cleanup is reached through the trap
set -euo pipefail
umask 022
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bench/bin}" && pwd)
scale=${DL_BENCH_SCALE:-1}
repeats=${DL_BENCH_REPEATS:-1}
changes=${DL_DELTA_BENCH_CHANGES:-a b c}
key=$here/tests/keys/dev_release_key.pem

for tool in nginx curl zsync zsyncmake rsync openssl python3 cmp; do
  command -v "$tool" >/dev/null || { echo "delta_bench: $tool is missing (./run deps installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "delta_bench: /usr/bin/time is missing (./run deps installs it)" >&2; exit 1; }
for program in Launcher dmyayin; do
  [ -x "$bin/$program" ] || { echo "delta_bench: $bin/$program is missing (build the bench preset)" >&2; exit 1; }
done

# shellcheck source=bench/win32_launcher.sh
. "$here/bench/win32_launcher.sh"

work=$(mktemp -d "${DL_DELTA_BENCH_TMP:-/tmp}/dl_delta_bench.XXXXXX")
# dmyayin signs only with a key file no one else may read; the checkout's copy is.
install -m 600 "$key" "$work/dev_release_key.pem"
key="$work/dev_release_key.pem"
# The servers may run as another account (nobody when started as root).
chmod 755 "$work"
www=$work/www
rsync_pid=
cleanup() {
  local pid
  win32_stop
  "$here/tests/server/stop_nginx.sh" "$work/nginx"
  for pid in "$rsync_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

say() { echo "delta_bench: $*" >&2; }
load_average() { cut -d' ' -f1-3 /proc/loadavg; }
load_start=$(load_average)

# ---- files -----------------------------------------------------------------

size=$(awk -v s="$scale" 'BEGIN { n = int(1500000000 * s); if (n < 16777216) n = 16777216; printf "%d", n }')
region=262144
insert_at=1048576
insert_bytes=4194304

# random_bytes <seed word> <count>: AES-CTR of zeros under a key made from the
# word: the same bytes for the same word, at the speed of the disk.
random_bytes() {
  local k
  k=$(printf '%s' "$1" | sha256sum | cut -c1-32)
  openssl enc -aes-128-ctr -nosalt -K "$k" -iv 00000000000000000000000000000000 -in /dev/zero 2>/dev/null |
    head -c "$2" || true
}

# The 256 KiB regions of change (a), spread evenly and off any block boundary,
# overwritten in place with fresh bytes read from standard input.
scatter_regions() {
  # The program text on the command line: standard input carries the bytes.
  python3 -c '
import os, sys
path, size, region = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
regions = max(1, size // 100 // region)
fd = os.open(path, os.O_WRONLY)
for r in range(regions):
    at = min((size - region) // regions * r + 12345, size - region)
    fresh = sys.stdin.buffer.read(region)
    if len(fresh) != region:
        sys.exit("too few fresh bytes")
    os.pwrite(fd, fresh, at)
os.close(fd)
print(regions)
' "$1" "$size" "$region"
}

make_files() {
  mkdir -p "$work/src"
  local start=$EPOCHREALTIME
  random_bytes old "$size" >"$work/src/old.pak"
  say "old file: $size bytes in $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s"
  for change in $changes; do
    case "$change" in
      a)
        cp "$work/src/old.pak" "$work/src/new-a.pak"
        local regions
        regions=$(random_bytes change-a $(((size / 100 / region + 1) * region)) | scatter_regions "$work/src/new-a.pak")
        say "change a: $regions regions of 256 KiB rewritten"
        ;;
      b)
        {
          head -c "$insert_at" "$work/src/old.pak"
          random_bytes change-b "$insert_bytes"
          tail -c +$((insert_at + 1)) "$work/src/old.pak"
        } >"$work/src/new-b.pak"
        ;;
      c)
        {
          cat "$work/src/old.pak"
          random_bytes change-c $((size / 10))
        } >"$work/src/new-c.pak"
        ;;
      *) say "unknown change '$change' (a, b or c)"; exit 1 ;;
    esac
  done
}

change_text() {
  case "$1" in
    a) echo "(a) 1% in 256 KiB regions" ;;
    b) echo "(b) 4 MiB inserted" ;;
    c) echo "(c) 10% appended" ;;
  esac
}

# ---- releases --------------------------------------------------------------

# publish <name> <file>: www/<name>/ with files/pack/big.pak (a hard link),
# manifest.json, its signature and the block index, as the publisher makes them.
publish() {
  local folder=$www/$1
  mkdir -p "$folder/files/pack"
  ln "$2" "$folder/files/pack/big.pak"
  if ! "$bin/dmyayin" manifest "$folder/files" "$folder/manifest.json" --calistir "" >"$work/dmyayin.out" 2>&1 ||
    ! "$bin/dmyayin" imzala "$folder/manifest.json" "$key" >>"$work/dmyayin.out" 2>&1; then
    cat "$work/dmyayin.out" >&2
    return 1
  fi
}

# without_index <from> <name>: the release <from> again as www/<name>/, its
# manifest without any block index (signed again), the blocks folder left out.
without_index() {
  local folder=$www/$2
  mkdir -p "$folder/files/pack"
  ln "$www/$1/files/pack/big.pak" "$folder/files/pack/big.pak"
  python3 - "$www/$1/manifest.json" "$folder/manifest.json" <<'EOF'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    manifest = json.load(f)
for entry in manifest.get("files", []):
    entry.pop("blockIndex", None)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    json.dump(manifest, f, ensure_ascii=False, indent=1)
EOF
  "$bin/dmyayin" imzala "$folder/manifest.json" "$key" >"$work/dmyayin.out" 2>&1 || { cat "$work/dmyayin.out" >&2; return 1; }
}

# zsync_release <name> <file>: www/<name>/big.pak and its control file.
zsync_release() {
  local folder=$www/$1
  mkdir -p "$folder"
  ln "$2" "$folder/big.pak"
  (cd "$folder" && zsyncmake -u big.pak -o big.pak.zsync big.pak >/dev/null 2>"$work/zsyncmake.err") ||
    { cat "$work/zsyncmake.err" >&2; return 1; }
}

# ---- servers ---------------------------------------------------------------

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

start_nginx() {
  # $bytes_sent per request, headers included; written as each request ends.
  "$here/tests/server/start_nginx.sh" "$work/nginx" --kok "$www" --hizli --omur 86400 \
    --gunluk '$bytes_sent $status $request_method $uri' >"$work/nginx.out" 2>&1 ||
    { say "nginx did not start:"; cat "$work/nginx.out" >&2; return 1; }
  base_url=http://127.0.0.1:$(cat "$work/nginx/nginx.port")
}

start_rsync() {
  local conf=$work/rsyncd.conf change
  rsync_port=$(free_port)
  {
    echo "pid file = $work/rsyncd.pid"
    echo "use chroot = no"
    echo "read only = yes"
    [ "$(id -u)" = 0 ] && printf 'uid = nobody\ngid = nogroup\n'
    for change in $changes; do printf '[%s]\n  path = %s\n' "$change" "$www/zsync-$change"; done
  } >"$conf"
  rsync --daemon --no-detach --address=127.0.0.1 --port="$rsync_port" --config="$conf" \
    --log-file="$work/rsyncd.log" &
  rsync_pid=$!
  for _ in $(seq 100); do
    rsync "rsync://127.0.0.1:$rsync_port/" >/dev/null 2>&1 && return 0
    kill -0 "$rsync_pid" 2>/dev/null || break
    sleep 0.1
  done
  say "the rsync daemon did not start:"
  cat "$work/rsyncd.log" >&2 || true
  return 1
}

# ---- measuring -------------------------------------------------------------

access_mark=0
# Marks the end of the access log; sent_since_mark sums $bytes_sent after it.
mark_access() { access_mark=$(wc -l <"$work/nginx/nginx/access.log"); }
sent_since_mark() {
  # nginx writes a request's line when the request ends; a client that just
  # exited has had its lines written.
  tail -n +$((access_mark + 1)) "$work/nginx/nginx/access.log" | awk '{ s += $1; n++ } END { printf "%.0f %d", s, n }'
}

elapsed=
peak_kb=
# measured <command...>: runs it under /usr/bin/time; wall seconds in $elapsed,
# peak resident kB in $peak_kb, output in $work/run.out; returns its status.
measured() {
  local start status=0 end
  rm -f "$work/run.rss"
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/run.rss" "$@" >"$work/run.out" 2>&1 || status=$?
  end=$EPOCHREALTIME
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  peak_kb=$(tail -1 "$work/run.rss" 2>/dev/null || true)
  [[ "$peak_kb" =~ ^[0-9]+$ ]] || peak_kb=
  return "$status"
}

declare -A best_s best_bytes best_rss best_note failed
declare -a rows
# record <change> <method> <seconds|FAILED> [bytes] [peak kB] [note]: the
# round with the least wall time is kept.
record() {
  local k="$1|$2"
  printf '%s\n' "${rows[@]}" | grep -qxF "$k" || rows+=("$k")
  if [ "$3" = FAILED ]; then
    [ -n "${best_s[$k]+x}" ] || failed[$k]=1
    say "  $1 / $2: FAILED"
    return
  fi
  unset "failed[$k]"
  if [ -z "${best_s[$k]+x}" ] || awk -v a="$3" -v b="${best_s[$k]}" 'BEGIN { exit !(a < b) }'; then
    best_s[$k]=$3
    best_bytes[$k]=$4
    best_rss[$k]=$5
    best_note[$k]=${6:-}
  fi
  say "  $1 / $2: $3 s, $4 bytes received${6:+, $6}"
}

same_as_new() {
  cmp -s "$1" "$work/src/new-$change.pak" && return 0
  say "  $1 is not the new file"
  return 1
}

ozet_field() { sed -n "s/.*OZET sonuc=.* $1=\([0-9.]*\).*/\1/p" "$work/run.out" | tail -1; }

# phases <root>: from the launcher's log, the time before the download pool
# (manifest, signature, scan), the pool's (its "İndirme:" line to the last
# "indirildi:" line) and what followed until the "SONUÇ" line.
phases() {
  awk '
    function secs(t) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
    NR == 1 { first = secs($1) }
    / İndirme: / && start == "" { start = secs($1) }
    / indirildi: / { last = secs($1) }
    / SONUÇ / { done = secs($1) }
    END { if (start != "" && last != "") printf "before-pool=%.3f pool=%.3f after-pool=%.3f", start - first, last - start, done - last }
  ' "$1/LauncherData/Launcher.log" 2>/dev/null || true
}

# What the old installation is before each launcher run.
launcher_root() {
  rm -rf "$work/root"
  cp -a "$work/base-root" "$work/root"
  sync
}

# run_launcher <method> <release> [win32]: win32 runs the shipped 32-bit
# program under wine.
run_launcher() {
  local method=$1 release=$2 bytes requests
  local -a run=("$bin/Launcher" --sessiz --kok "$work/root" --url "$base_url/$release")
  [ "${3:-}" = win32 ] && run=(win32_launcher "$work/root" "$base_url/$release")
  launcher_root
  mark_access
  if measured "${run[@]}" &&
    grep -q 'OZET sonuc=Tamam' "$work/run.out" && same_as_new "$work/root/pack/big.pak"; then
    read -r bytes requests <<<"$(sent_since_mark)"
    record "$change" "$method" "$elapsed" "$bytes" "$peak_kb" \
      "$requests requests, body $(ozet_field bayt) B, own sure=$(ozet_field sure) $(phases "$work/root")"
  else
    tail -5 "$work/run.out" >&2
    record "$change" "$method" FAILED
  fi
  rm -rf "$work/root"
}

# The old copy alone, where zsync, rsync and curl update it.
plain_root() {
  rm -rf "$work/dest"
  mkdir -p "$work/dest"
  cp "$work/src/old.pak" "$work/dest/big.pak"
  sync
}

run_zsync() {
  local bytes requests
  plain_root
  mark_access
  # zsync writes the new file beside the old one; the rename is part of the job.
  # shellcheck disable=SC2016  # expanded by the inner shell
  if measured sh -c 'cd "$1" && zsync -q -i big.pak -o big.pak.new "$2" && mv big.pak.new big.pak' zsync \
    "$work/dest" "$base_url/zsync-$change/big.pak.zsync" && same_as_new "$work/dest/big.pak"; then
    read -r bytes requests <<<"$(sent_since_mark)"
    record "$change" "zsync -i old" "$elapsed" "$bytes" "$peak_kb" "$requests requests"
  else
    tail -5 "$work/run.out" >&2
    record "$change" "zsync -i old" FAILED
  fi
  rm -rf "$work/dest"
}

run_rsync() {
  local bytes
  plain_root
  # -I: never skipped by the size-and-time check; the delta transfer is
  # rsync's default between a daemon and a client.
  if measured rsync -I --stats "rsync://127.0.0.1:$rsync_port/$change/big.pak" "$work/dest/big.pak" &&
    same_as_new "$work/dest/big.pak"; then
    bytes=$(sed -n 's/^Total bytes received: \([0-9,]*\).*/\1/p' "$work/run.out" | tr -d ,)
    record "$change" "rsync (daemon)" "$elapsed" "${bytes:-0}" "$peak_kb" \
      "literal $(sed -n 's/^Literal data: \([0-9,]*\).*/\1/p' "$work/run.out" | tr -d ,) B"
  else
    tail -5 "$work/run.out" >&2
    record "$change" "rsync (daemon)" FAILED
  fi
  rm -rf "$work/dest"
}

run_curl() {
  local bytes requests
  plain_root
  mark_access
  if measured curl -sS --fail -o "$work/dest/big.pak" "$base_url/zsync-$change/big.pak" &&
    same_as_new "$work/dest/big.pak"; then
    read -r bytes requests <<<"$(sent_since_mark)"
    record "$change" "curl (whole file)" "$elapsed" "$bytes" "$peak_kb" "reference"
  else
    tail -5 "$work/run.out" >&2
    record "$change" "curl (whole file)" FAILED
  fi
  rm -rf "$work/dest"
}

# ---- run -------------------------------------------------------------------

say "scale $scale ($size bytes), changes: $changes, best of $repeats; work folder $work; load average $load_start"
make_files
start_nginx
publish old "$work/src/old.pak"
# The old installation, as the launcher leaves it for a player.
mkdir -p "$work/base-root"
if ! "$bin/Launcher" --sessiz --kok "$work/base-root" --url "$base_url/old" >"$work/run.out" 2>&1 ||
  ! "$bin/Launcher" --sessiz --kok "$work/base-root" --url "$base_url/old" >>"$work/run.out" 2>&1; then
  say "the old installation could not be made:"
  tail -5 "$work/run.out" >&2
  exit 1
fi
for change in $changes; do
  publish "delta-$change" "$work/src/new-$change.pak"
  without_index "delta-$change" "whole-$change"
  zsync_release "zsync-$change" "$work/src/new-$change.pak"
  index=$(find "$www/delta-$change/blocks" -type f -printf '%s' 2>/dev/null || true)
  say "change $change published: new file $(stat -c %s "$work/src/new-$change.pak") bytes, block index ${index:-none} bytes, control file $(stat -c %s "$www/zsync-$change/big.pak.zsync") bytes"
done
start_rsync
win32_start

for change in $changes; do
  for round in $(seq "$repeats"); do
    say "$(change_text "$change"), round $round"
    run_launcher "launcher" "delta-$change"
    run_launcher "launcher, no index" "whole-$change"
    [ -z "$win32_bin" ] || run_launcher "win32 under wine" "delta-$change" win32
    run_zsync
    run_rsync
    run_curl
  done
done
load_end=$(load_average)

# ---- table -----------------------------------------------------------------

mb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1e6 }'; }
status=0
echo
echo "delta_bench: scale $scale, one file of $size bytes, best of $repeats; MB = 10^6 bytes; page cache warm"
echo "load average at start: $load_start"
printf '%-26s %-20s %14s %9s %9s %10s  %s\n' change method "MB received" "/ zsync" "wall s" "peak RSS" note
for change in $changes; do
  zkey="$change|zsync -i old"
  for k in "${rows[@]}"; do
    [ "${k%%|*}" = "$change" ] || continue
    if [ -n "${failed[$k]+x}" ]; then
      printf '%-26s %-20s %14s\n' "$(change_text "$change")" "${k#*|}" FAILED
      status=1
      continue
    fi
    ratio=-
    [ -n "${best_bytes[$zkey]:-}" ] && [ "${best_bytes[$zkey]}" != 0 ] &&
      ratio=$(awk -v a="${best_bytes[$k]}" -v b="${best_bytes[$zkey]}" 'BEGIN { printf "%.2fx", a / b }')
    rss=-
    [ -n "${best_rss[$k]:-}" ] && rss=$(awk -v k="${best_rss[$k]}" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')
    printf '%-26s %-20s %14s %9s %9.3f %10s  %s\n' "$(change_text "$change")" "${k#*|}" "$(mb "${best_bytes[$k]}")" \
      "$ratio" "${best_s[$k]}" "$rss" "${best_note[$k]}"
  done
  wkey="$change|win32 under wine"
  [ -z "${best_rss[$wkey]:-}" ] ||
    printf '%-26s the shipped 32-bit Launcher.exe at its peak: %s\n' "" "$(share_of_2gib "${best_rss[$wkey]}")"
  ours="$change|launcher"
  if [ -z "${best_s[$ours]+x}" ] || [ -z "${best_s[$zkey]+x}" ]; then
    printf '%-26s targets: not judged (a run failed)\n' ""
    continue
  fi
  over=$(awk -v a="${best_bytes[$ours]}" -v b="${best_bytes[$zkey]}" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$over" 'BEGIN { print (r <= 1.25) ? "met" : "NOT met" }')
  printf '%-26s target: bytes at most 1.25x zsync: %sx: %s\n' "" "$over" "$verdict"
  rkey="$change|rsync (daemon)"
  slowest_allowed=${best_s[$zkey]}
  [ -n "${best_s[$rkey]+x}" ] &&
    slowest_allowed=$(awk -v a="${best_s[$zkey]}" -v b="${best_s[$rkey]}" 'BEGIN { print (a < b) ? a : b }')
  verdict=$(awk -v a="${best_s[$ours]}" -v b="$slowest_allowed" 'BEGIN { print (a <= b) ? "met" : "NOT met" }')
  printf '%-26s target: wall time at most zsync'"'"'s and rsync'"'"'s (%.3f s): %.3f s: %s\n' "" "$slowest_allowed" \
    "${best_s[$ours]}" "$verdict"
done
echo "load average at end: $load_end"
exit "$status"
