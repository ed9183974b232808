#!/usr/bin/env bash
# The release's signing hook: signs each Windows file given (Authenticode, SHA-256, with a time
# stamp when TESSARIN_SIGN_TIMESTAMP_URL names a server) with osslsigncode, in place, when a
# certificate is given; without one it signs nothing and says so, and the files stay as built.
#   TESSARIN_SIGN_PFX       the certificate and its key, a PKCS#12 file (.pfx/.p12)
#   TESSARIN_SIGN_PASSWORD  its password (may be empty)
# Usage: scripts/sign.sh FILE...
set -euo pipefail

if [ -z "${TESSARIN_SIGN_PFX:-}" ]; then
    echo "sign: no certificate (TESSARIN_SIGN_PFX): $# file(s) left unsigned"
    exit 0
fi
[ -f "$TESSARIN_SIGN_PFX" ] || { echo "sign: $TESSARIN_SIGN_PFX does not exist" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "sign: osslsigncode is missing (scripts/install-deps.sh)" >&2; exit 1; }
timestamp=()
if [ -n "${TESSARIN_SIGN_TIMESTAMP_URL:-}" ]; then
    timestamp=(-ts "$TESSARIN_SIGN_TIMESTAMP_URL")
fi
for file in "$@"; do
    signed=$file.signed
    rm -f "$signed"
    osslsigncode sign -pkcs12 "$TESSARIN_SIGN_PFX" -pass "${TESSARIN_SIGN_PASSWORD:-}" -h sha256 \
        -n "Tessarin" "${timestamp[@]}" -in "$file" -out "$signed" >/dev/null ||
        { rm -f "$signed"; echo "sign: could not sign $file" >&2; exit 1; }
    mv "$signed" "$file"
    echo "sign: signed $file"
done
