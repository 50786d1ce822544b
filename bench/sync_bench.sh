#!/usr/bin/env bash
# The launcher's whole run against standard tools doing the same job, side by side
# in one run over the same HTTP server, printing one table of ratios:
#   - fresh install into an empty folder: the launcher (4 download workers) against
#     curl --parallel (4 and 8 transfers at once), two sequential curl processes
#     splitting the list, and aria2c -j 4; for the large release also the
#     launcher with two servers (Server.ini [Patch] Mirrors naming a second
#     nginx server block over the same folder), beside its run with one;
#   - cached re-check of an unchanged installation (a second launcher run) against a
#     `find -printf` stat walk of the same folder;
#   - the launcher's peak resident memory in each scenario (/usr/bin/time), with
#     the re-check of the small release held to 20 MB;
#   - repair (launcher --onar, every file hashed again) against sha256sum and
#     openssl dgst -sha256, each run as two processes through xargs -P 2;
#   - resume of the large release killed (SIGKILL) at half its bytes: the
#     launcher's next run against `curl -C -` continuing its own killed run,
#     with the bytes each fetched again beyond what its killed run kept;
#   - one large file (DL_BENCH_SEGMENTS: "<MB> <Mbit/s>", default "3000 50"; 0
#     leaves it out) through nginx servers whose limit_rate holds each
#     connection to that rate, as CDNs and long lines hold single streams: the
#     launcher (segments over 4 connections) against aria2c -x4 -s4 and one
#     curl connection, and the launcher from two such servers; then the same
#     file over unlimited loopback against the launcher's single answer
#     (DownloadThreads=1: one connection per file, as before segments). Peak
#     memory of each launcher row is printed. Targets: at most 1.1x aria2c, at
#     least 3x faster than curl, two mirrors no slower than one, loopback within
#     5% of the single answer. DL_BENCH_SEGMENT_REPEATS rounds (default 1);
#   - fresh install over a player's line: the same nginx reached through
#     bin/line_proxy (40 ms round trip, 100 Mbit/s shared by all connections of
#     the line, each way), where every request costs a round trip as it does for
#     players, against curl --parallel-max 8 and aria2c -j 16 through the same
#     line; a second table sets each release's loopback and line rows side by
#     side. These rows are a baseline and carry no target.
# Two releases from bench/make_release.py: "small" (20,000 files, ~600 MB) and
# "large" (6 files, ~1.5 GB), and releases of real game data from
# bench/real_release.py (Debian's data packages, fetched with apt-get download
# into /tmp/dl_real_debs): "wesnoth" (16,134 files, 197 MB with the copied
# fonts), "supertuxkart" (5,256 files, 730 MB) and "0ad" (one 3.26 GB
# archive among a few files). All are signed with the development key, served by
# a private nginx on 127.0.0.1 (sendfile, keep-alive) from $DL_SYNC_BENCH_DIR
# (default /tmp/dl_sync_bench), where they stay for the next run.
#
# Page cache: it cannot be dropped without privileges, so every contender works
# warm: the served files are read once (untimed) before the first fresh install,
# and the installed folder is read once before the repair rounds. Before each
# timed fresh install the target folder is emptied and `sync` runs (untimed), so
# nobody pays for the previous contender's write-back. Contenders take turns round
# by round and the table shows each one's best of DL_BENCH_REPEATS rounds
# (default 3), the first round included.
#
# What the launcher does beyond the others is part of its time: once its
# downloads are in place it flushes each folder it wrote to, or the whole file
# system when they are many, so that what it installed is on disk before its
# hash cache vouches for it (one more curl row, outside the targets, adds
# `sync -f` for comparison); a few large files are not flushed but left for the
# next start to hash once (an untimed start before the re-check rounds). Each fresh-install verdict is followed by the same
# comparison for the download pool alone, timed from the launcher's log. The
# releases name no game to start, so the
# launcher's pause before it checks a freshly downloaded game executable (time
# for a virus scanner on Windows) is not part of a transfer measurement.
#
# The machine's load skews every figure; the load average is printed at the start
# and the end. Ratios are contender time / launcher time (above 1: the launcher is
# faster).
#
# Usage: bench/sync_bench.sh [folder holding Launcher, dmyayin and line_proxy]  (default build/bench/bin)
# Environment: DL_BENCH_SCALE (default 1; 0.02 for a quick look; the real game
# data is never scaled), DL_BENCH_REPEATS, DL_SYNC_BENCH_DIR, DL_BENCH_REAL (which
# real releases join the generated ones: "kucuk", the default, wesnoth and
# supertuxkart; "hepsi" adds 0ad's 3.26 GB; 0 none), DL_SYNC_BENCH_RELEASES (the
# releases by name, instead of "small large" and those of DL_BENCH_REAL),
# DL_BENCH_LINE ("<round trip ms> <Mbit/s>", default "40 100"; 0 leaves the line
# rows out), DL_BENCH_LINE_REPEATS (rounds over the line, default 1: the line
# paces every byte, so its rounds differ little), DL_BENCH_PACKS (1, the
# default: releases are published as dmyayin does by default, their small files
# also in packs; 0: with --paketsiz, every file on its own, as before packs),
# DL_BENCH_WIN32
# (a folder holding the shipped 32-bit Launcher.exe: its fresh install of the
# large release runs under wine too, for its peak memory; bench/win32_launcher.sh).
# shellcheck disable=SC2317  # functions reached through timed and trap
set -euo pipefail
umask 022
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bench/bin}" && pwd)
scale=${DL_BENCH_SCALE:-1}
repeats=${DL_BENCH_REPEATS:-3}
cache_dir=${DL_SYNC_BENCH_DIR:-/tmp/dl_sync_bench}
case "${DL_BENCH_REAL:-kucuk}" in
  0) real_releases= ;;
  kucuk) real_releases="wesnoth supertuxkart" ;;
  hepsi) real_releases="wesnoth supertuxkart 0ad" ;;
  *) echo "sync_bench: DL_BENCH_REAL is 0, kucuk or hepsi" >&2; exit 2 ;;
esac
releases=${DL_SYNC_BENCH_RELEASES:-small large $real_releases}
line_rtt_ms='' line_mbit=''
if [ "${DL_BENCH_LINE-40 100}" != 0 ] && [ -n "${DL_BENCH_LINE-40 100}" ]; then
  read -r line_rtt_ms line_mbit <<<"${DL_BENCH_LINE-40 100}"
fi
line_repeats=${DL_BENCH_LINE_REPEATS:-1}
pack_option=
[ "${DL_BENCH_PACKS:-1}" = 0 ] && pack_option=--paketsiz
segment_mb='' segment_mbit=''
if [ "${DL_BENCH_SEGMENTS-3000 50}" != 0 ] && [ -n "${DL_BENCH_SEGMENTS-3000 50}" ]; then
  read -r segment_mb segment_mbit <<<"${DL_BENCH_SEGMENTS-3000 50}"
fi
segment_repeats=${DL_BENCH_SEGMENT_REPEATS:-1}
key=$here/tests/keys/dev_release_key.pem

for tool in nginx curl aria2c sha256sum openssl xargs find python3; do
  command -v "$tool" >/dev/null || { echo "sync_bench: $tool is missing (./run deps installs it)" >&2; exit 1; }
done
for program in Launcher dmyayin $([ -n "$line_rtt_ms" ] && echo line_proxy); do
  [ -x "$bin/$program" ] || { echo "sync_bench: $bin/$program is missing (build the bench preset)" >&2; exit 1; }
done

# shellcheck source=bench/win32_launcher.sh
. "$here/bench/win32_launcher.sh"

work=$(mktemp -d /tmp/dl_sync_bench_run.XXXXXX)
# dmyayin signs only with a key file no one else may read; the checkout's copy is.
install -m 600 "$key" "$work/dev_release_key.pem"
key="$work/dev_release_key.pem"
line_pid=
cleanup() {
  win32_stop
  stop_line
  "$here/tests/server/stop_nginx.sh" "$work/nginx"
  "$here/tests/server/stop_nginx.sh" "$work/nginx_limited"
  rm -rf "$work"
}
trap cleanup EXIT

say() { echo "sync_bench: $*" >&2; }
load_average() { cut -d' ' -f1-3 /proc/loadavg; }
load_start=$(load_average)

# ---- releases --------------------------------------------------------------

# Generates, or fetches and unpacks, (or reuses) a release and signs it when its
# signature is missing.
prepare_release() {
  local name=$1 folder
  case "$name" in
    small | large) folder=$(python3 "$here/bench/make_release.py" "$name" --scale "$scale" --dir "$cache_dir") ;;
    *) folder=$(python3 "$here/bench/real_release.py" "$name" --dir "$cache_dir") || return 1 ;;
  esac
  # Signed again whenever the way of signing changes.
  local signed
  signed="manifest --calistir '' $pack_option; imzala $(sha256sum <"$key" | cut -c1-16)"
  if [ ! -s "$folder/manifest.json.sig" ] || [ "$(cat "$folder/.signed" 2>/dev/null)" != "$signed" ]; then
    rm -rf "$folder/manifest.json" "$folder/manifest.json.sig" "$folder/.signed" "$folder/packs"
    # shellcheck disable=SC2086  # no option, or one word
    if ! "$bin/dmyayin" manifest "$folder/files" "$folder/manifest.json" --calistir "" $pack_option \
      >"$work/dmyayin.out" 2>&1 ||
      ! "$bin/dmyayin" imzala "$folder/manifest.json" "$key" >>"$work/dmyayin.out" 2>&1; then
      cat "$work/dmyayin.out" >&2
      rm -f "$folder/manifest.json" "$folder/manifest.json.sig"
      return 1
    fi
    echo "$signed" >"$folder/.signed"
  fi
  echo "$folder"
}

# ---- server ----------------------------------------------------------------

start_nginx() {
  # Two servers with a mirror each over the same releases: one as fast as
  # loopback allows, one holding each connection to one rate (the segment rows).
  local rate=$((${segment_mbit:-50} * 1000000 / 8)) dir
  for dir in nginx nginx_limited; do
    local options=(--kok "$cache_dir" --ayna --hizli --gunluksuz --omur 86400)
    [ "$dir" = nginx_limited ] && options+=(--baglanti-hizi "$rate")
    "$here/tests/server/start_nginx.sh" "$work/$dir" "${options[@]}" >"$work/$dir.out" 2>&1 ||
      { say "nginx did not start:"; cat "$work/$dir.out" >&2; return 1; }
  done
  base_url=http://127.0.0.1:$(cat "$work/nginx/nginx.port")
  mirror_base_url=http://127.0.0.1:$(cat "$work/nginx/nginx.mirror_port")
  limited_base_url=http://127.0.0.1:$(cat "$work/nginx_limited/nginx.port")
  limited_mirror_base_url=http://127.0.0.1:$(cat "$work/nginx_limited/nginx.mirror_port")
}

# The player's line in front of nginx: its address in $line_base_url.
start_line() {
  [ -n "$line_rtt_ms" ] || return 0
  "$bin/line_proxy" --dinle 127.0.0.1:0 --hedef "127.0.0.1:${base_url##*:}" --rtt-ms "$line_rtt_ms" \
    --mbit "$line_mbit" >"$work/line.out" 2>"$work/line.err" &
  line_pid=$!
  for _ in $(seq 100); do
    if grep -q '^dinle ' "$work/line.out"; then
      line_base_url=http://$(sed -n 's/^dinle //p' "$work/line.out")
      return 0
    fi
    kill -0 "$line_pid" 2>/dev/null || break
    sleep 0.05
  done
  say "line_proxy did not start:"
  cat "$work/line.err" >&2 || true
  return 1
}

# Stops the line and leaves its own summary and CPU time in $line_summary.
line_summary=
stop_line() {
  [ -n "$line_pid" ] || return 0
  local ticks
  ticks=$(awk '{ print $14 + $15 }' "/proc/$line_pid/stat" 2>/dev/null) || ticks=
  kill "$line_pid" 2>/dev/null || true
  wait "$line_pid" 2>/dev/null || true
  line_pid=
  line_summary=$(cat "$work/line.err" 2>/dev/null)
  [ -n "$ticks" ] && line_summary+="; its CPU time over the whole run: $(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f s", t / hz }')"
  return 0
}

# ---- timing and results ----------------------------------------------------

elapsed=
# Runs "$@" and leaves its wall time in seconds in $elapsed; returns its status.
timed() {
  local start=$EPOCHREALTIME status=0 end
  "$@" || status=$?
  end=$EPOCHREALTIME
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  return "$status"
}

declare -A best failed note
declare -a rows scenarios
# record <scenario> <contender> <seconds|FAILED> [note]
record() {
  local key="$1|$2"
  if [ -z "${best[$key]+x}" ] && [ -z "${failed[$key]+x}" ]; then
    rows+=("$key")
    printf '%s\n' "${scenarios[@]}" | grep -qxF "$1" || scenarios+=("$1")
  fi
  if [ "$3" = FAILED ]; then
    failed[$key]=1
  elif [ -z "${best[$key]+x}" ] || awk -v a="$3" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
    best[$key]=$3
    [ $# -ge 4 ] && note[$key]=$4
  fi
  say "  $1 / $2: $3"
}

# ---- contenders ------------------------------------------------------------

# Sum of sizes and count of regular files below a folder, LauncherData aside.
tally() { find "$1" -path "$1/LauncherData" -prune -o -type f ! -name Server.ini -printf '%s\n' | awk '{ n++; s += $1 } END { printf "%d %.0f", n, s }'; }

expect_tally() {
  local got
  got=$(tally "$1")
  [ "$got" = "$expected_tally" ] || { say "  $1 holds $got (files bytes), expected $expected_tally"; return 1; }
}

ozet_field() { sed -n "s/.*OZET sonuc=.* $1=\([0-9.]*\).*/\1/p" "$work/launcher.out" | tail -1; }

# launcher <root> [--onar]: one run against the release; its output and exit code
# in $work/launcher.out, judged afterwards by launcher_ok. With on_wine=1 the
# shipped 32-bit program runs it.
on_wine=0
launcher() {
  local root=$1 code=0
  shift
  local -a run=("$bin/Launcher" --sessiz --kok "$root" --url "$release_url" "$@")
  [ "$on_wine" = 1 ] && run=(win32_launcher "$root" "$release_url" "$@")
  rm -f "$work/launcher.rss"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/launcher.rss" "${run[@]}" >"$work/launcher.out" 2>&1 || code=$?
  else
    "${run[@]}" >"$work/launcher.out" 2>&1 || code=$?
  fi
  echo "exit code $code" >>"$work/launcher.out"
}

# The launcher's peak resident memory in its last run, in MB (10^6 bytes; the
# largest of the rounds is kept per scenario), from /usr/bin/time.
declare -A peak_rss
note_peak() {
  local kb
  kb=$(tail -1 "$work/launcher.rss" 2>/dev/null) || return 0
  [[ "$kb" =~ ^[0-9]+$ ]] || return 0
  if [ -z "${peak_rss[$1]+x}" ] || [ "$kb" -gt "${peak_rss[$1]}" ]; then peak_rss[$1]=$kb; fi
}
peak_text() { [ -n "${peak_rss[$1]+x}" ] && awk -v k="${peak_rss[$1]}" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }'; }

launcher_ok() {
  local want_downloaded=$1 want_hashed=$2
  if grep -qx 'exit code 0' "$work/launcher.out" && grep -q 'OZET sonuc=Tamam' "$work/launcher.out" &&
    [ "$(ozet_field indirilen)" = "$want_downloaded" ] &&
    { [ -z "$want_hashed" ] || [ "$(ozet_field hashlenen)" = "$want_hashed" ]; }; then
    return 0
  fi
  say "  unexpected launcher result:"
  tail -5 "$work/launcher.out" >&2
  return 1
}

# quiet <command...>: its error output kept aside and shown only when it fails.
quiet() {
  "$@" 2>"$work/tool.err" && return 0
  say "  $1 failed:"
  tail -5 "$work/tool.err" >&2
  return 1
}

# pool_times <root>: from the launcher's log, the download pool's time (the
# "İndirme:" line to the last "indirildi:" line) and what followed until the
# "SONUÇ" line (mostly the flush that makes the downloads durable).
pool_times() {
  awk '
    function secs(t) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
    / İndirme: / && start == "" { start = secs($1) }
    / indirildi: / { last = secs($1) }
    / SONUÇ / { done = secs($1) }
    END { if (start != "" && last != "") printf "pool=%.3f after-pool=%.3f", last - start, done - last }
  ' "$1/LauncherData/Launcher.log" 2>/dev/null || true
}

fresh_root() {
  rm -rf "$1"
  mkdir -p "$1"
  sync
}

# downloader <scenario> <name> <note> <command...>: one contender's fresh
# download into $dest, timed and checked against the release's list.
downloader() {
  local scenario=$1 name=$2 remark=$3
  shift 3
  fresh_root "$dest"
  if timed quiet "$@" && expect_tally "$dest"; then
    record "$scenario" "$name" "$elapsed" "$remark"
  else
    record "$scenario" "$name" FAILED
  fi
}

run_fresh() {
  local scenario="fresh install $rel" root=$work/root-$rel dest=$work/dest
  # The launcher keeps its last installation for the re-check and repair rounds.
  fresh_root "$root"
  printf '[Patch]\r\nDownloadThreads=4\r\n' >"$root/Server.ini"
  if timed launcher "$root" && launcher_ok "$file_count" ""; then
    note_peak "$scenario"
    record "$scenario" "launcher (4 workers)" "$elapsed" "own sure=$(ozet_field sure) $(pool_times "$root")"
  else
    record "$scenario" "launcher (4 workers)" FAILED
  fi

  # The shipped 32-bit program, for its peak memory (wine's time is not the
  # program's, so it takes no part in the ratios).
  if [ "$rel" = large ] && [ -n "$win32_bin" ]; then
    fresh_root "$root"
    printf '[Patch]\r\nDownloadThreads=4\r\n' >"$root/Server.ini"
    on_wine=1
    if timed launcher "$root" && launcher_ok "$file_count" "" && expect_tally "$root"; then
      note_peak "$scenario, win32 under wine"
      say "  $scenario / win32 Launcher.exe under wine: $elapsed s"
    else
      say "  $scenario / win32 Launcher.exe under wine: FAILED"
    fi
    on_wine=0
  fi

  # The same install with the files spread over two servers.
  if [ "$rel" = large ]; then
    fresh_root "$root"
    printf '[Patch]\r\nDownloadThreads=4\r\nMirrors=%s/\r\n' "$mirror_url" >"$root/Server.ini"
    if timed launcher "$root" && launcher_ok "$file_count" "" && expect_tally "$root"; then
      record "$scenario" "$mirrors_name" "$elapsed" "own sure=$(ozet_field sure) $(pool_times "$root")"
    else
      record "$scenario" "$mirrors_name" FAILED
    fi
  fi

  for n in 4 8; do
    downloader "$scenario" "curl --parallel-max $n" "" \
      curl -sS --no-progress-meter --fail --create-dirs --parallel --parallel-max "$n" -K "$work/curl-all.cfg"
  done

  # Reference only, outside the target: the same download made durable, as the
  # launcher makes each placed file.
  downloader "$scenario" "$curl_sync_name" "reference, not in the target" curl_then_sync

  downloader "$scenario" "curl x2 processes" "" two_curls

  downloader "$scenario" "aria2c -j 4" "" aria2c -q -j 4 -x 1 -s 1 --file-allocation=none --allow-overwrite=true \
    --auto-file-renaming=false -i "$work/aria2.txt"
  rm -rf "$dest"
}

# The fresh install over the player's line, into a folder of its own (the
# launcher's loopback installation stays for the re-check and repair rounds).
# The launcher keeps its 4 workers; curl and aria2c run with the parallelism
# they would use on such a line.
run_line_fresh() {
  local scenario="fresh install $rel, line" root=$work/root-line dest=$work/dest loopback_url=$release_url
  fresh_root "$root"
  printf '[Patch]\r\nDownloadThreads=4\r\n' >"$root/Server.ini"
  release_url=$line_release_url
  if timed launcher "$root" && launcher_ok "$file_count" "" && expect_tally "$root"; then
    record "$scenario" "launcher (4 workers)" "$elapsed" "own sure=$(ozet_field sure) $(pool_times "$root")"
  else
    record "$scenario" "launcher (4 workers)" FAILED
  fi
  release_url=$loopback_url
  rm -rf "$root"

  downloader "$scenario" "curl --parallel-max 8" "" \
    curl -sS --no-progress-meter --fail --create-dirs --parallel --parallel-max 8 -K "$work/curl-line.cfg"

  downloader "$scenario" "aria2c -j 16" "" aria2c -q -j 16 -x 1 -s 1 --file-allocation=none --allow-overwrite=true \
    --auto-file-renaming=false -i "$work/aria2-line.txt"
  rm -rf "$dest"
}

# bytes_below <folder>: regular files' bytes, LauncherData aside ("<file>.part"
# included); a sparse file (segments arriving out of order) counts only the
# blocks it holds.
bytes_below() {
  find "$1" -path "$1/LauncherData" -prune -o -type f ! -name Server.ini -printf '%s %b\n' |
    awk '{ b = $2 * 512; s += (b < $1) ? b : $1 } END { printf "%.0f", s }'
}

# kill_at_half <folder> <command...>: starts the command in the background and
# kills it (SIGKILL, as a power cut or the task manager would) once half of the
# release's bytes lie in the folder. The command is held to $killed_rate_kbps
# (the first half then takes about six seconds), so a poll every 10 ms lands the
# kill within a few MB of half; unheld, a transfer over 127.0.0.1 outruns the poll.
kill_at_half() {
  local folder=$1 pid
  shift
  "$@" >/dev/null 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && [ "$(bytes_below "$folder")" -lt "$half_bytes" ]; do sleep 0.01; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# resume_note <kept bytes> <bytes received after the kill>: where the kill
# landed and what the continuation fetched beyond the bytes it could keep.
resume_note() {
  awk -v kept="$1" -v got="$2" -v total="${expected_tally#* }" 'BEGIN {
    printf "killed at %.1f%%, kept %.0f B, re-fetched %.0f B beyond them", 100 * kept / total, kept, got - (total - kept) }'
}

# The large release killed at half its bytes, then continued: the launcher's
# next run (Range with If-Range from its .part files) against `curl -C -` over
# the same list (4 at once), each starting from what its killed run left. The
# killed runs are held to the same rate (the launcher by MaxKBps in Server.ini,
# curl by --limit-rate shared among its 4 transfers); the timed runs are not.
run_resume() {
  local scenario="resume $rel (killed at 50%)" root=$work/root-$rel dest=$work/dest
  half_bytes=$(awk -v t="${expected_tally#* }" 'BEGIN { printf "%.0f", t / 2 }')
  killed_rate_kbps=$(awk -v h="$half_bytes" 'BEGIN { r = int(h / 1024 / 6); printf "%d", (r < 64) ? 64 : r }')
  fresh_root "$root"
  printf '[Patch]\r\nDownloadThreads=4\r\nMaxKBps=%d\r\n' "$killed_rate_kbps" >"$root/Server.ini"
  kill_at_half "$root" "$bin/Launcher" --sessiz --kok "$root" --url "$release_url"
  printf '[Patch]\r\nDownloadThreads=4\r\n' >"$root/Server.ini"
  local kept
  kept=$(bytes_below "$root")
  if timed launcher "$root" && grep -q 'OZET sonuc=Tamam' "$work/launcher.out" && expect_tally "$root"; then
    record "$scenario" "launcher (4 workers)" "$elapsed" "$(resume_note "$kept" "$(ozet_field bayt)")"
  else
    record "$scenario" "launcher (4 workers)" FAILED
  fi

  fresh_root "$dest"
  kill_at_half "$dest" curl -sS --no-progress-meter --create-dirs --parallel --parallel-max 4 \
    --limit-rate "$((killed_rate_kbps / 4))k" -K "$work/curl-all.cfg"
  kept=$(bytes_below "$dest")
  # A file that was complete answers 416 to its range: curl counts it done.
  # Each transfer writes its body bytes on a line of its own.
  if timed quiet curl -sS --no-progress-meter --create-dirs --parallel --parallel-max 4 -C - \
    -w '%{size_download}\n' -K "$work/curl-all.cfg" >"$work/curl-resume.out" && expect_tally "$dest"; then
    record "$scenario" "curl -C - --parallel-max 4" "$elapsed" \
      "$(resume_note "$kept" "$(awk '{ s += $1 } END { printf "%.0f", s }' "$work/curl-resume.out")")"
  else
    record "$scenario" "curl -C - --parallel-max 4" FAILED
  fi
  rm -rf "$dest"
}

curl_sync_name="curl --parallel-max 4, sync -f"
mirrors_name="launcher, 2 mirrors (4 workers)"
curl_then_sync() {
  curl -sS --no-progress-meter --fail --create-dirs --parallel --parallel-max 4 -K "$work/curl-all.cfg" &&
    sync -f "$work/dest"
}

two_curls() {
  local a b status=0
  curl -sS --no-progress-meter --fail --create-dirs -K "$work/curl-a.cfg" &
  a=$!
  curl -sS --no-progress-meter --fail --create-dirs -K "$work/curl-b.cfg" &
  b=$!
  wait "$a" || status=1
  wait "$b" || status=1
  return "$status"
}

run_recheck() {
  local scenario="cached re-check $rel" root=$work/root-$rel
  if timed launcher "$root" && launcher_ok 0 0; then
    note_peak "$scenario"
    record "$scenario" "launcher" "$elapsed" "own sure=$(ozet_field sure)"
  else
    record "$scenario" "launcher" FAILED
  fi
  if timed find_walk "$root"; then
    record "$scenario" "find -printf stat walk" "$elapsed"
  else
    record "$scenario" "find -printf stat walk" FAILED
  fi
}

find_walk() { find "$1" -type f -printf '%s %T@ %p\n' >/dev/null; }

run_repair() {
  local scenario="repair $rel" root=$work/root-$rel
  if timed launcher "$root" --onar && launcher_ok 0 "$file_count"; then
    note_peak "$scenario"
    record "$scenario" "launcher --onar" "$elapsed" "own sure=$(ozet_field sure)"
  else
    record "$scenario" "launcher --onar" FAILED
  fi
  if timed quiet digest_pair sha256sum; then
    record "$scenario" "sha256sum, xargs -P 2" "$elapsed"
  else
    record "$scenario" "sha256sum, xargs -P 2" FAILED
  fi
  if timed quiet digest_pair openssl dgst -sha256; then
    record "$scenario" "openssl dgst, xargs -P 2" "$elapsed"
  else
    record "$scenario" "openssl dgst, xargs -P 2" FAILED
  fi
}

# Two digest processes at a time over the installed files, largest first, in
# batches small enough that both stay busy to the end (xargs hands each batch to
# whichever process is free).
digest_pair() { (cd "$work/root-$rel" && xargs -0 -P 2 -n "$digest_batch" "$@" <"$work/by-size.list" >/dev/null); }

# Input lists for the standard tools, from the release's list.tsv (for the line
# too when it runs). Real game data names files with spaces and the like: the
# URLs carry the paths percent-encoded (the generated paths read the same either way).
write_lists() {
  local folder=$1 dest=$work/dest
  python3 -c '
import sys, urllib.parse
for line in open(sys.argv[1], encoding="utf-8"):
    size, path = line.rstrip("\n").split("\t", 1)
    print("%s\t%s\t%s" % (size, urllib.parse.quote(path, safe="/"), path))' "$folder/list.tsv" >"$work/list.tsv"
  # shellcheck disable=SC2016
  awk -F'\t' -v url="$release_url/files" -v dest="$dest" '
    { printf "url = \"%s/%s\"\noutput = \"%s/%s\"\n", url, $2, dest, $3 }' "$work/list.tsv" >"$work/curl-all.cfg"
  # Halves of about equal bytes: largest first, each file to the lighter side.
  sort -t$'\t' -k1,1nr -k3,3 "$work/list.tsv" | awk -F'\t' -v url="$release_url/files" -v dest="$dest" \
    -v a="$work/curl-a.cfg" -v b="$work/curl-b.cfg" '
    { out = (sa <= sb) ? a : b; if (out == a) sa += $1; else sb += $1
      printf "url = \"%s/%s\"\noutput = \"%s/%s\"\n", url, $2, dest, $3 > out }'
  : >>"$work/curl-b.cfg"
  awk -F'\t' -v url="$release_url/files" -v dest="$dest" '
    { printf "%s/%s\n  dir=%s\n  out=%s\n", url, $2, dest, $3 }' "$work/list.tsv" >"$work/aria2.txt"
  if [ -n "$line_rtt_ms" ]; then
    sed "s#^url = \"$base_url/#url = \"$line_base_url/#" "$work/curl-all.cfg" >"$work/curl-line.cfg"
    sed "s#^$base_url/#$line_base_url/#" "$work/aria2.txt" >"$work/aria2-line.txt"
  fi
  sort -t$'\t' -k1,1nr -k2,2 "$folder/list.tsv" | cut -f2 | tr '\n' '\0' >"$work/by-size.list"
  file_count=$(wc -l <"$folder/list.tsv")
  # Sixteen batches: few process starts, and the smallest batch comes last.
  digest_batch=$(((file_count + 15) / 16))
  expected_tally=$(awk -F'\t' '{ n++; s += $1 } END { printf "%d %.0f", n, s }' "$folder/list.tsv")
}

# ---- one large file in segments ---------------------------------------------

# The release of one generated file of $segment_mb MB: sparse, with a random
# MiB every 64 MiB (nginx reads the holes from memory, the launcher hashes
# every byte). Made once in $cache_dir, then reused.
prepare_segment_release() {
  local folder=$cache_dir/segments-$segment_mb file
  file=$folder/files/veri/buyuk.pak
  if [ ! -s "$folder/manifest.json.sig" ] || [ "$(stat -c %s "$file" 2>/dev/null)" != $((segment_mb * 1000000)) ]; then
    rm -rf "$folder"
    mkdir -p "$folder/files/veri"
    python3 - "$file" $((segment_mb * 1000000)) <<'PY' || return 1
import os, random, sys
path, size = sys.argv[1], int(sys.argv[2])
rng = random.Random(30)
with open(path, "wb") as f:
    f.truncate(size)
    for at in range(0, size, 64 << 20):
        f.seek(at)
        f.write(rng.randbytes(min(1 << 20, size - at)))
PY
    "$bin/dmyayin" manifest "$folder/files" "$folder/manifest.json" --calistir "" >"$work/dmyayin.out" 2>&1 &&
      "$bin/dmyayin" imzala "$folder/manifest.json" "$key" >>"$work/dmyayin.out" 2>&1 ||
      { cat "$work/dmyayin.out" >&2; rm -rf "$folder"; return 1; }
  fi
  echo "$folder"
}

# segment_launcher <scenario> <contender> <url> <Server.ini lines...>: one
# launcher install of the large file, timed, its peak memory kept.
segment_launcher() {
  local scenario=$1 contender=$2 root=$work/root-segments
  release_url=$3
  shift 3
  fresh_root "$root"
  printf '%s\r\n' '[Patch]' "$@" >"$root/Server.ini"
  if timed launcher "$root" && launcher_ok 1 "" && expect_tally "$root"; then
    note_peak "$scenario|$contender"
    record "$scenario" "$contender" "$elapsed" "own sure=$(ozet_field sure), peak $(peak_text "$scenario|$contender")"
  else
    record "$scenario" "$contender" FAILED
  fi
  rm -rf "$root"
}

run_segments() {
  local limited="segments ${segment_mb} MB, ${segment_mbit} Mbit/s a connection" loop="segments ${segment_mb} MB, loopback"
  local name dest=$work/dest
  name=$(basename "$segment_folder")
  expected_tally="1 $((segment_mb * 1000000))"
  local file_url=files/veri/buyuk.pak
  segment_launcher "$limited" "launcher (4 workers)" "$limited_base_url/$name" DownloadThreads=4
  segment_launcher "$limited" "launcher, 2 mirrors" "$limited_base_url/$name" DownloadThreads=4 \
    "Mirrors=$limited_mirror_base_url/$name/"
  downloader "$limited" "aria2c -x4 -s4" "" aria2c -q -x4 -s4 --file-allocation=none --allow-overwrite=true \
    --auto-file-renaming=false -d "$dest/veri" -o buyuk.pak "$limited_base_url/$name/$file_url"
  downloader "$limited" "curl (one connection)" "" curl -sS --no-progress-meter --fail --create-dirs \
    -o "$dest/veri/buyuk.pak" "$limited_base_url/$name/$file_url"
  segment_launcher "$loop" "launcher (4 workers)" "$base_url/$name" DownloadThreads=4
  segment_launcher "$loop" "launcher, single answer" "$base_url/$name" DownloadThreads=1
  downloader "$loop" "curl (one connection)" "" curl -sS --no-progress-meter --fail --create-dirs \
    -o "$dest/veri/buyuk.pak" "$base_url/$name/$file_url"
  rm -rf "$dest"
}

# segment_verdicts: the segment rows' targets, from the best rounds.
segment_verdicts() {
  local limited="segments ${segment_mb} MB, ${segment_mbit} Mbit/s a connection" loop="segments ${segment_mb} MB, loopback"
  verdict() {  # <text> <a> <b> <limit> <le|ge>: a / b against the limit
    if [ -z "$2" ] || [ -z "$3" ]; then
      printf '  %s: not measured\n' "$1"
      status=1
      return
    fi
    awk -v t="$1" -v a="$2" -v b="$3" -v l="$4" -v w="$5" 'BEGIN {
      r = a / b; ok = (w == "le") ? r <= l : r >= l
      printf "  %s = %.2fx (target %s %.2f): %s\n", t, r, (w == "le") ? "<=" : ">=", l, ok ? "met" : "NOT met"
      exit !ok }' || status=1
  }
  echo "one large file in segments (${segment_mb} MB; limited: ${segment_mbit} Mbit/s per connection):"
  verdict "launcher / aria2c -x4 -s4" "${best[$limited|launcher (4 workers)]:-}" "${best[$limited|aria2c -x4 -s4]:-}" 1.1 le
  verdict "curl (one connection) / launcher" "${best[$limited|curl (one connection)]:-}" \
    "${best[$limited|launcher (4 workers)]:-}" 3 ge
  verdict "launcher, 2 mirrors / launcher" "${best[$limited|launcher, 2 mirrors]:-}" \
    "${best[$limited|launcher (4 workers)]:-}" 1.0 le
  verdict "loopback: launcher / single answer" "${best[$loop|launcher (4 workers)]:-}" \
    "${best[$loop|launcher, single answer]:-}" 1.05 le
}

# ---- run -------------------------------------------------------------------

say "scale $scale, best of $repeats rounds, releases: $releases; load average $load_start"
declare -A folders
ready=()
left_out=()
status=0
for rel in $releases; do
  say "preparing the $rel release (made once, then reused from $cache_dir)"
  if folders[$rel]=$(prepare_release "$rel"); then
    ready+=("$rel")
  else
    say "the $rel release could not be made or signed; it is left out"
    left_out+=("$rel")
    status=1
  fi
done
segment_folder=
if [ -n "$segment_mb" ]; then
  say "preparing the ${segment_mb} MB file for the segment rows (made once, then reused from $cache_dir)"
  segment_folder=$(prepare_segment_release) || { say "the segment release could not be made"; segment_folder=; status=1; }
fi
[ ${#ready[@]} -gt 0 ] || [ -n "$segment_folder" ] || exit 1
start_nginx
start_line || { say "the line rows are left out"; line_rtt_ms=; status=1; }
win32_start

for rel in "${ready[@]}"; do
  folder=${folders[$rel]}
  release_url=$base_url/$(basename "$folder")
  line_release_url=${line_base_url:-}/$(basename "$folder")
  mirror_url=$mirror_base_url/$(basename "$folder")
  write_lists "$folder"
  say "$rel release: $expected_tally (files bytes) at $release_url/"
  # Warm: every contender downloads from pages already in memory.
  find "$folder/files" -type f -print0 | xargs -0 cat >/dev/null
  for round in $(seq "$repeats"); do
    say "$rel: fresh install, round $round"
    run_fresh
    if [ "$rel" = large ]; then
      say "$rel: resume after a kill at 50%, round $round"
      run_resume
    fi
  done
  if [ -n "$line_rtt_ms" ]; then
    for round in $(seq "$line_repeats"); do
      say "$rel: fresh install over the line ($line_rtt_ms ms, $line_mbit Mbit/s), round $round"
      run_line_fresh
    done
  fi
  # Warm: the installation was just written, but make sure every byte is in memory.
  find "$work/root-$rel" -type f -print0 | xargs -0 cat >/dev/null
  # Downloads whose contents were not flushed (a few large files) are trusted
  # only once a start has hashed them; that start is not a re-check.
  launcher "$work/root-$rel"
  launcher_ok 0 "" || say "  the untimed start after the fresh installs failed"
  for round in $(seq "$repeats"); do
    say "$rel: cached re-check and repair, round $round"
    run_recheck
    run_repair
  done
  rm -rf "$work/root-$rel"
done
if [ -n "$segment_folder" ]; then
  # Warm, as for the other releases.
  cat "$segment_folder/files/veri/buyuk.pak" >/dev/null
  for round in $(seq "$segment_repeats"); do
    say "one large file in segments, round $round"
    run_segments
  done
fi
load_end=$(load_average)
stop_line

# ---- table -----------------------------------------------------------------

# target_for <scenario> -> "<limit> <text>": the launcher's time over the fastest other
# contender must stay at or below the limit; nothing for a reference scenario.
target_for() {
  case "$1" in
    # The line's rows are the baseline later changes are measured against.
    *", line") ;;
    "fresh install small"*) echo "0.999 faster than the fastest downloader" ;;
    "fresh install"*) echo "1.1 within 1.1x of the fastest downloader" ;;
    # The whole run (manifest fetched and its signature checked, cache loaded,
    # every file stat-ed) against a bare stat walk of the same folder.
    "cached re-check small"*) echo "1.0 at most the time of the find -printf stat walk" ;;
    "cached re-check"*) echo "2.0 within 2x of the find -printf stat walk" ;;
    "resume"*) echo "1.1 within 1.1x of curl -C -" ;;
    # Judged by segment_verdicts below the table.
    "segments"*) ;;
    "repair"*) echo "1.5 within 1.5x of the faster digest tool" ;;
  esac
}

echo
echo "sync_bench: scale $scale, best of $repeats rounds, MB = 10^6 bytes; page cache warm for every contender"
echo "load average at start: $load_start"
# The scenario column fits the longest name (26 at least).
w=26
for scenario in "${scenarios[@]}"; do [ ${#scenario} -le "$w" ] || w=${#scenario}; done
printf '%-*s %-32s %9s %12s  %s\n' "$w" scenario contender seconds "/ launcher" note
for scenario in "${scenarios[@]}"; do
  launcher_key='' fastest_key='' fastest_other=''
  for key in "${rows[@]}"; do
    [ "${key%%|*}" = "$scenario" ] || continue
    [ -z "$launcher_key" ] && launcher_key=$key
    [ -n "${best[$key]+x}" ] || continue
    if [ -z "$fastest_key" ] || awk -v a="${best[$key]}" -v b="${best[$fastest_key]}" 'BEGIN { exit !(a < b) }'; then
      fastest_key=$key
    fi
    if [ "$key" != "$launcher_key" ] && [ "${key#*|}" != "$curl_sync_name" ] && [ "${key#*|}" != "$mirrors_name" ] &&
      { [ -z "$fastest_other" ] ||
      awk -v a="${best[$key]}" -v b="${best[$fastest_other]}" 'BEGIN { exit !(a < b) }'; }; then
      fastest_other=$key
    fi
  done
  ours=${best[$launcher_key]:-}
  for key in "${rows[@]}"; do
    [ "${key%%|*}" = "$scenario" ] || continue
    contender=${key#*|}
    if [ -z "${best[$key]+x}" ]; then
      printf '%-*s %-32s %9s %12s  %s\n' "$w" "$scenario" "$contender" FAILED - ""
      status=1
      continue
    fi
    seconds=${best[$key]}
    ratio=-
    [ -n "$ours" ] && ratio=$(awk -v a="$seconds" -v b="$ours" 'BEGIN { printf "%.2fx", a / b }')
    mark=${note[$key]:-}
    [ "$key" = "$fastest_key" ] && mark="fastest${mark:+; $mark}"
    printf '%-*s %-32s %9.3f %12s  %s\n' "$w" "$scenario" "$contender" "$seconds" "$ratio" "$mark"
  done
  read -r limit text <<<"$(target_for "$scenario")"
  if [ -n "$limit" ] && [ -n "$ours" ] && [ -n "$fastest_other" ]; then
    over=$(awk -v a="$ours" -v b="${best[$fastest_other]}" 'BEGIN { printf "%.2f", a / b }')
    verdict=$(awk -v r="$over" -v l="$limit" 'BEGIN { print (r <= l) ? "met" : "NOT met" }')
    printf '%-*s target: %s; launcher / %s = %sx: %s\n' "$w" "" "$text" "${fastest_other#*|}" "$over" "$verdict"
    # The download pool alone (from the launcher's log of its best round): the
    # whole run also fetches and checks the manifest, scans, and makes the
    # downloads durable, which the downloaders do not do.
    pool=$(sed -n 's/.* pool=\([0-9.]*\).*/\1/p' <<<"${note[$launcher_key]:-}")
    if [ -n "$pool" ]; then
      over=$(awk -v a="$pool" -v b="${best[$fastest_other]}" 'BEGIN { printf "%.2f", a / b }')
      verdict=$(awk -v r="$over" -v l="$limit" 'BEGIN { print (r <= l) ? "met" : "NOT met" }')
      printf '%-*s the pool alone: launcher pool / %s = %sx: %s\n' "$w" "" "${fastest_other#*|}" "$over" "$verdict"
    fi
  fi
done
[ -z "$segment_folder" ] || segment_verdicts
# Each release's fresh installs on loopback and over the line side by side.
if [ -n "$line_rtt_ms" ]; then
  echo
  echo "fresh install on loopback and over the line ($line_rtt_ms ms round trip, $line_mbit Mbit/s shared each way):"
  echo "seconds, and contender / launcher in the same setting; line / loopback for the same contender"
  printf '%-13s %-22s %10s %10s %10s %10s %10s\n' release contender loopback "/ launcher" line "/ launcher" "line/loop"
  for rel in "${ready[@]}"; do
    for contender in "launcher (4 workers)" "curl --parallel-max 4" "curl --parallel-max 8" "curl x2 processes" \
      "aria2c -j 4" "aria2c -j 16"; do
      loop=${best[fresh install $rel|$contender]:-} line=${best[fresh install $rel, line|$contender]:-}
      [ -n "$loop$line" ] || continue
      loop_ours=${best[fresh install $rel|launcher (4 workers)]:-} line_ours=${best[fresh install $rel, line|launcher (4 workers)]:-}
      awk -v rel="$rel" -v c="$contender" -v a="$loop" -v ao="$loop_ours" -v b="$line" -v bo="$line_ours" '
        function sec(x) { return x == "" ? "-" : sprintf("%.3f", x) }
        function ratio(x, y) { return (x == "" || y == "") ? "-" : sprintf("%.2fx", x / y) }
        BEGIN { printf "%-13s %-22s %10s %10s %10s %10s %10s\n", rel, c, sec(a), ratio(a, ao), sec(b), ratio(b, bo), ratio(b, a) }'
    done
    # The bar over the line: the release's bytes at the line's rate plus ten
    # round trips, with a fifth to spare; and curl with 8 transfers at least
    # three times the launcher's time.
    awk -F'\t' -v rel="$rel" -v mbit="$line_mbit" -v rtt="$line_rtt_ms" \
      -v ours="${best[fresh install $rel, line|launcher (4 workers)]:-}" \
      -v curl8="${best[fresh install $rel, line|curl --parallel-max 8]:-}" '
      { bytes += $1 }
      END {
        bound = 1.2 * (bytes * 8 / (mbit * 1e6) + 10 * rtt / 1000)
        verdict = ours == "" ? "-" : (ours <= bound ? "met" : "NOT met")
        printf "%-13s %-22s %10s %10s %10.3f %10s  launcher within 1.2 x (bytes / rate + 10 round trips): %s", rel, "bar", "", "", bound, "", verdict
        if (ours != "" && curl8 != "") printf "; curl --parallel-max 8 / launcher %.2fx (%s 3x)", curl8 / ours, (curl8 >= 3 * ours ? "at least" : "NOT at least")
        printf "\n"
      }' "${folders[$rel]}/list.tsv"
  done
  [ -z "$line_summary" ] || echo "$line_summary"
fi
# Peak resident memory of the launcher's process (the largest of its rounds).
if [ ${#peak_rss[@]} -gt 0 ]; then
  echo "launcher peak resident memory (/usr/bin/time, largest of the rounds, MB = 10^6 bytes):"
  for scenario in "${scenarios[@]}"; do
    [ -n "${peak_rss[$scenario]+x}" ] || continue
    limit=
    case "$scenario" in "cached re-check small") limit=20 ;; esac
    text=$(peak_text "$scenario")
    if [ -n "$limit" ]; then
      verdict=$(awk -v k="${peak_rss[$scenario]}" -v l="$limit" 'BEGIN { print (k * 1024 / 1e6 <= l) ? "met" : "NOT met" }')
      printf '  %-*s %10s   target: at most %s MB: %s\n' "$w" "$scenario" "$text" "$limit" "$verdict"
    else
      printf '  %-*s %10s\n' "$w" "$scenario" "$text"
    fi
  done
  for scenario in "${scenarios[@]}"; do
    [ -n "${peak_rss[$scenario, win32 under wine]+x}" ] || continue
    printf '  %-*s %s (the shipped 32-bit Launcher.exe under wine)\n' "$w" "$scenario" \
      "$(share_of_2gib "${peak_rss[$scenario, win32 under wine]}")"
  done
else
  echo "launcher peak resident memory: not measured (/usr/bin/time is missing)"
fi
[ ${#left_out[@]} -eq 0 ] || echo "left out, could not be made or signed: ${left_out[*]}"
echo "load average at end: $load_end"
exit "$status"
