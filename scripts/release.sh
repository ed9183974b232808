#!/usr/bin/env bash
# Builds a release from a clean checkout, in a fresh build folder (build/release), and writes
# dist/:
#   Tessarin-<version>-setup.exe   the setup program
#   Tessarin-<version>-win32.zip   Tessarin.dll (stripped), tessarin-host.exe, the scripting
#                                  guide (Markdown and HTML), the examples, LICENSE.txt and
#                                  INSTALL.txt (plain text), for installing by hand
#   Tessarin-<version>-debug.zip   Tessarin.dll.debug, the DLL's debug information
#   SHA256SUMS                     the checksums of the three (sha256sum -c SHA256SUMS; on
#                                  Windows certutil -hashfile FILE SHA256)
# Every text file in the zip and in setup has CRLF line ends.
# Signing: with TESSARIN_SIGN_PFX (and TESSARIN_SIGN_PASSWORD, TESSARIN_SIGN_TIMESTAMP_URL) set,
# scripts/sign.sh signs the DLL and the tool before setup is built around them, then the setup
# program; without a certificate the files stay unsigned.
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
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake --build "$build" -j "$jobs" --target Tessarin tessarin-host

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
objcopy=$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$version" ] && [ -n "$objcopy" ] || { echo "release: no version or objcopy in the build" >&2; exit 1; }
name=Tessarin-$version
dll=$build/src/comserver/Tessarin.dll
tool=$build/tools/hosttool/tessarin-host.exe

# The tool stripped and both binaries signed in place, so that setup ships them so.
"$objcopy" --strip-all "$tool"
scripts/sign.sh "$dll" "$tool"
cmake --build "$build" -j "$jobs" --target tessarin_setup
scripts/sign.sh "$build/installer/$name-setup.exe"

dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
cp "$build/installer/$name-setup.exe" "$dist/"

# Windows text files: CRLF line ends, so that every editor shows them as written.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

stage=$build/stage/$name-win32
mkdir -p "$stage"
cp "$dll" "$stage/Tessarin.dll"
cp "$tool" "$stage/tessarin-host.exe"
crlf docs/scripting-guide.md "$stage/scripting-guide.md"
cp "$build/installer/stage/scripting-guide.html" "$stage/scripting-guide.html"
crlf LICENSE "$stage/LICENSE.txt"
mkdir -p "$stage/examples"
(cd examples && find . -type f) | while read -r file; do
    mkdir -p "$stage/examples/$(dirname "$file")"
    crlf "examples/$file" "$stage/examples/$file"
done
# INSTALL.txt is the README's "Install on Windows" section as plain text.
awk '/^## Install on Windows/ {on = 1} on && /^## / && !/^## Install on Windows/ {exit} on' \
    README.md >"$build/stage/INSTALL.md"
[ -s "$build/stage/INSTALL.md" ] || { echo "release: README.md has no \"Install on Windows\" section" >&2; exit 1; }
awk -f scripts/markdown-text.awk "$build/stage/INSTALL.md" >"$build/stage/INSTALL.plain"
crlf "$build/stage/INSTALL.plain" "$stage/INSTALL.txt"
# Every text file of the zip with CRLF, none left with a bare LF.
find "$stage" -type f \( -name '*.txt' -o -name '*.md' -o -name '*.html' -o -name '*.vbs' -o -name '*.js' \
    -o -name '*.pl' -o -name '*.py' \) -print0 | while IFS= read -r -d '' file; do
    if LC_ALL=C grep -qv $'\r$' "$file"; then echo "release: $file has a line without CRLF" >&2; exit 1; fi
done
(cd "$build/stage" && cmake -E tar cf "$dist/$name-win32.zip" --format=zip "$name-win32")

debug=$build/stage/debug
mkdir -p "$debug"
cp "$dll.debug" "$debug/Tessarin.dll.debug"
(cd "$debug" && cmake -E tar cf "$dist/$name-debug.zip" --format=zip Tessarin.dll.debug)

(cd "$dist" && sha256sum "$name-setup.exe" "$name-win32.zip" "$name-debug.zip" >SHA256SUMS &&
    sha256sum -c SHA256SUMS)
echo "release: $name in $dist"
ls -l "$dist"
