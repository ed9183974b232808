#!/usr/bin/env bash
# The release's signing hook on copies of the built DLL, host tool and setup program: with a
# self-made test certificate each is signed and osslsigncode verifies the signature against
# that certificate; without a certificate each stays byte for byte as built.
# Usage: tests/release/signing-test.sh WORK_DIR FILE...
set -uo pipefail
work=$(realpath -m "$1")
shift
sign=$(dirname "$0")/../../scripts/sign.sh
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

copies=()
for file in "$@"; do
    cp "$file" "$work/" || { echo "signing-test: cannot copy $file" >&2; exit 1; }
    copies+=("$work/$(basename "$file")")
done

echo "== without a certificate"
env -u TESSARIN_SIGN_PFX "$sign" "${copies[@]}" || fail "the hook fails without a certificate"
index=0
for file in "$@"; do
    cmp -s "$file" "${copies[$index]}" || fail "$(basename "$file") changed without a certificate"
    index=$((index + 1))
done

echo "== with a self-made test certificate"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tessarin test signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
    >/dev/null 2>&1 || { echo "signing-test: openssl cannot make a test certificate" >&2; exit 1; }
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass:test \
    -out "$work/test.pfx" >/dev/null 2>&1 || { echo "signing-test: openssl cannot make the .pfx" >&2; exit 1; }
TESSARIN_SIGN_PFX=$work/test.pfx TESSARIN_SIGN_PASSWORD=test "$sign" "${copies[@]}" ||
    fail "the hook fails with a certificate"
for copy in "${copies[@]}"; do
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$copy" >"$copy.verify" 2>&1 &&
        grep -q "Signature verification: ok" "$copy.verify"; then
        echo "ok: $(basename "$copy") signed and verified"
    else
        fail "$(basename "$copy") is not signed so that it verifies:"
        cat "$copy.verify" >&2
    fi
done

echo "== a wrong password signs nothing"
cp "$1" "$work/wrong-password"
if TESSARIN_SIGN_PFX=$work/test.pfx TESSARIN_SIGN_PASSWORD=wrong "$sign" "$work/wrong-password" 2>/dev/null; then
    fail "the hook succeeds with a wrong password"
fi
cmp -s "$1" "$work/wrong-password" || fail "a failed signing changed the file"

[ "$failures" -eq 0 ] || { echo "signing-test: $failures check(s) failed" >&2; exit 1; }
rm -rf "$work"
echo "signing-test: all checks passed"
