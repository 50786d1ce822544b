#!/usr/bin/env bash
# Signs Windows programs in place with Authenticode (osslsigncode), so virus
# scanners and the system's download warnings see who published them.
#
#   scripts/sign_release.sh PROGRAM.exe...
#
# The certificate comes from the environment, never from the repository:
#   DL_SIGN_CERT + DL_SIGN_KEY   certificate chain and private key (PEM or DER files)
#   DL_SIGN_PKCS12               or one PKCS#12 file holding both
#   DL_SIGN_PASSWORD_FILE        a file whose first line is the key's password, or
#   DL_SIGN_PASSWORD             the password itself (handed to osslsigncode on its
#                                standard input, never on a command line)
#   DL_SIGN_TIMESTAMP_URL        RFC 3161 time-stamp server (osslsigncode -ts): the
#                                signature stays valid after the certificate expires
#   DL_SIGN_DESCRIPTION          shown in the system's prompts (default "DM Launcher")
#   DL_SIGN_INFO_URL             publisher's web address shown with it (optional)
set -euo pipefail

fail() { echo "sign_release: $*" >&2; exit 2; }

[ $# -gt 0 ] || fail "usage: scripts/sign_release.sh PROGRAM.exe..."
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (Debian package osslsigncode)"

identity=()
if [ -n "${DL_SIGN_PKCS12:-}" ]; then
  [ -z "${DL_SIGN_CERT:-}${DL_SIGN_KEY:-}" ] || fail "give either DL_SIGN_PKCS12 or DL_SIGN_CERT + DL_SIGN_KEY, not both"
  [ -r "$DL_SIGN_PKCS12" ] || fail "DL_SIGN_PKCS12: cannot read $DL_SIGN_PKCS12"
  identity=(-pkcs12 "$DL_SIGN_PKCS12")
elif [ -n "${DL_SIGN_CERT:-}" ] || [ -n "${DL_SIGN_KEY:-}" ]; then
  [ -n "${DL_SIGN_CERT:-}" ] || fail "DL_SIGN_KEY is set but DL_SIGN_CERT (the certificate) is not"
  [ -n "${DL_SIGN_KEY:-}" ] || fail "DL_SIGN_CERT is set but DL_SIGN_KEY (the private key) is not"
  [ -r "$DL_SIGN_CERT" ] || fail "DL_SIGN_CERT: cannot read $DL_SIGN_CERT"
  [ -r "$DL_SIGN_KEY" ] || fail "DL_SIGN_KEY: cannot read $DL_SIGN_KEY"
  identity=(-certs "$DL_SIGN_CERT" -key "$DL_SIGN_KEY")
else
  fail "no certificate: set DL_SIGN_CERT + DL_SIGN_KEY or DL_SIGN_PKCS12"
fi

# The password reaches osslsigncode on its standard input.
password_input=/dev/null
password=()
if [ -n "${DL_SIGN_PASSWORD_FILE:-}" ]; then
  [ -r "$DL_SIGN_PASSWORD_FILE" ] || fail "DL_SIGN_PASSWORD_FILE: cannot read $DL_SIGN_PASSWORD_FILE"
  password_input=$DL_SIGN_PASSWORD_FILE
  password=(-readpass -)
elif [ -n "${DL_SIGN_PASSWORD:-}" ]; then
  password=(-readpass -)
fi

options=(-h sha256 -n "${DL_SIGN_DESCRIPTION:-DM Launcher}")
[ -z "${DL_SIGN_INFO_URL:-}" ] || options+=(-i "$DL_SIGN_INFO_URL")
[ -z "${DL_SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$DL_SIGN_TIMESTAMP_URL")

for program in "$@"; do
  [ -f "$program" ] || fail "no such program: $program"
  signed="$program.imzali.tmp"
  rm -f "$signed"
  log="$program.imza.log"
  status=0
  if [ -n "${DL_SIGN_PASSWORD:-}" ] && [ -z "${DL_SIGN_PASSWORD_FILE:-}" ]; then
    printf '%s\n' "$DL_SIGN_PASSWORD" |
      osslsigncode sign "${identity[@]}" "${password[@]}" "${options[@]}" -in "$program" -out "$signed" >"$log" 2>&1 || status=$?
  else
    osslsigncode sign "${identity[@]}" "${password[@]}" "${options[@]}" -in "$program" -out "$signed" \
      <"$password_input" >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ] || [ ! -s "$signed" ]; then
    cat "$log" >&2
    rm -f "$signed" "$log"
    fail "signing $program failed"
  fi
  rm -f "$log"
  chmod --reference="$program" "$signed"
  mv -f "$signed" "$program"
  echo "signed: $program"
done
