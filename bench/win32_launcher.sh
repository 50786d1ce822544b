# Sourced by the benchmarks: the shipped 32-bit Launcher.exe run under wine
# beside the native launcher, for its peak memory (a 32-bit process has 2 GiB
# of address space). Under wine the program is a Linux process of its own, so
# /usr/bin/time reads its peak resident memory, wine's own libraries included.
#
# DL_BENCH_WIN32: the folder holding that Launcher.exe (./run bench gives
# build/win32/bin); empty leaves the 32-bit runs out. The wine prefix is
# DL_BENCH_WINEPREFIX (default: the win32 build's test prefix).
# Needs $here (the checkout) set by the including script.

win32_bin=${DL_BENCH_WIN32:-}

# Readies the prefix and a persistent wine server; drops the 32-bit runs when
# the program is missing.
win32_start() {
  [ -n "$win32_bin" ] || return 0
  if [ ! -f "$win32_bin/Launcher.exe" ]; then
    echo "bench: $win32_bin/Launcher.exe is missing; the 32-bit runs are left out" >&2
    win32_bin=
    return 0
  fi
  # wine starts a 32-bit program through its 32-bit loader, which a kernel
  # without IA32 emulation (some virtual machines) cannot run.
  if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "bench: this machine runs no 32-bit programs; the 32-bit runs are left out" >&2
    win32_bin=
    return 0
  fi
  export WINEPREFIX=${DL_BENCH_WINEPREFIX:-$here/build/win32/wineprefix} WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  "$here/tests/wine/prepare_prefix.sh" "$WINEPREFIX" || { win32_bin=; return 0; }
  /usr/lib/wine/wineserver -p120 >/dev/null 2>&1 </dev/null
  win32_put_on_path
}

win32_stop() {
  [ -n "$win32_bin" ] || return 0
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  rm -rf "${win32_command_dir:-}"
}

# The Windows name of a Linux path (wine's drive Z: is the root).
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

# win32_launcher <root> <url> [argument...]: one silent run under wine, output
# in place as the caller redirects it; the root given in its Windows form.
win32_launcher() {
  local root=$1 url=$2
  shift 2
  timeout -k 10 3600 /usr/lib/wine/wine64 "$win32_bin/Launcher.exe" --sessiz --kok "$(windows_path "$root")" \
    --url "$url" "$@" </dev/null
}

# The same as a program on PATH, which /usr/bin/time can run for the peak
# memory (it cannot run a function): a bash that calls the exported function.
win32_put_on_path() {
  export -f win32_launcher windows_path
  export win32_bin
  win32_command_dir=$(mktemp -d /tmp/dl-bench-win32.XXXXXX)
  printf '#!/usr/bin/env bash\nwin32_launcher "$@"\n' >"$win32_command_dir/win32_launcher"
  chmod +x "$win32_command_dir/win32_launcher"
  export PATH="$win32_command_dir:$PATH"
}

# share_of_2gib <kB>: what part of a 32-bit process's 2 GiB that is.
share_of_2gib() { awk -v k="$1" 'BEGIN { printf "%.1f MB, %.1f%% of 2 GiB", k * 1024 / 1e6, k * 100 / 2097152 }'; }
