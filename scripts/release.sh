#!/usr/bin/env bash
# Builds a release from a clean checkout, in a fresh build folder (build/release), and writes
# dist/:
#   Tessarin-<version>-setup.exe   the setup program
#   Tessarin-<version>-win32.zip   Tessarin.dll (stripped), tessarin-host.exe, the scripting
#                                  guide, the examples and INSTALL.txt, for installing by hand
#   Tessarin-<version>-debug.zip   Tessarin.dll.debug, the DLL's debug information
#   SHA256SUMS                     the checksums of the three (sha256sum -c SHA256SUMS)
# The version is the project's (CMakeLists.txt, project(VERSION)).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if git rev-parse --git-dir >/dev/null 2>&1 && [ -n "$(git status --porcelain)" ]; then
    echo "release: the working tree has changes; commit or stash them first:" >&2
    git status --short >&2
    exit 1
fi

scripts/install-deps.sh all
build=$root/build/release
rm -rf "$build"
cmake -S . -B "$build" --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target Tessarin tessarin-host tessarin_setup

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
objcopy=$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$version" ] && [ -n "$objcopy" ] || { echo "release: no version or objcopy in the build" >&2; exit 1; }
name=Tessarin-$version
dll=$build/src/comserver/Tessarin.dll

dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
cp "$build/installer/$name-setup.exe" "$dist/"

# Windows text files: CRLF line ends, so that every editor shows them as written.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

stage=$build/stage/$name-win32
mkdir -p "$stage"
cp "$dll" "$stage/Tessarin.dll"
"$objcopy" --strip-all "$build/tools/hosttool/tessarin-host.exe" "$stage/tessarin-host.exe"
crlf docs/scripting-guide.md "$stage/scripting-guide.md"
cp -r examples "$stage/examples"
# INSTALL.txt is the README's "Install on Windows" section.
awk '/^## Install on Windows/ {on = 1} on && /^## / && !/^## Install on Windows/ {exit} on' \
    README.md >"$build/stage/INSTALL.md"
[ -s "$build/stage/INSTALL.md" ] || { echo "release: README.md has no \"Install on Windows\" section" >&2; exit 1; }
crlf "$build/stage/INSTALL.md" "$stage/INSTALL.txt"
(cd "$build/stage" && cmake -E tar cf "$dist/$name-win32.zip" --format=zip "$name-win32")

debug=$build/stage/debug
mkdir -p "$debug"
cp "$dll.debug" "$debug/Tessarin.dll.debug"
(cd "$debug" && cmake -E tar cf "$dist/$name-debug.zip" --format=zip Tessarin.dll.debug)

(cd "$dist" && sha256sum "$name-setup.exe" "$name-win32.zip" "$name-debug.zip" >SHA256SUMS &&
    sha256sum -c SHA256SUMS)
echo "release: $name in $dist"
ls -l "$dist"
