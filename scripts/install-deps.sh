#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and nothing that is already
# there. Usage: scripts/install-deps.sh [native|all]   (all is the default)
set -euo pipefail

what=${1:-all}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
    sudo_cmd=(sudo)
fi

native=(cmake make g++ clang clang-format libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind)
windows=(g++-mingw-w64-i686 mingw-w64-tools libwine-dev wine wine32:i386 wine64 nsis cmark-gfm osslsigncode)

missing=()
need() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || missing+=("$1"); }
for p in "${native[@]}"; do need "$p"; done
if [ "$what" = all ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "install-deps: adding the i386 architecture for 32-bit Wine"
        "${sudo_cmd[@]}" dpkg --add-architecture i386
        missing+=(wine32:i386)
    fi
    for p in "${windows[@]}"; do need "$p"; done
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
