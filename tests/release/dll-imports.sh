#!/usr/bin/env bash
# Lists the functions a Windows DLL imports, one "module!function" a line, sorted (modules in
# lower case; a function imported by ordinal shows as "#N"). With a reviewed list, compares:
# any import missing from the list fails, so a new dependency is always a conscious decision.
# Usage: tests/release/dll-imports.sh DLL [REVIEWED_LIST]
set -euo pipefail
dll=$1
list=${2:-}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

imports() {
    "$objdump" -p "$1" | awk '
        /^\tDLL Name: / { module = tolower($3); next }
        module != "" && /^$/ { module = ""; next }
        module != "" && /^\t[0-9a-f]+\t/ {
            sub(/^\t[0-9a-f]+\t */, "")
            if ($0 ~ /^<none>/ || NF < 2) print module "!#" $1
            else print module "!" $2
        }' | LC_ALL=C sort -u
}

# Windows XP loads only images whose subsystem version is 5.1 or lower.
subsystem=$("$objdump" -p "$dll" | awk '/^MajorSubsystemVersion/ {major = $2} /^MinorSubsystemVersion/ {minor = $2} END {print major * 100 + minor}')
if [ "$subsystem" -gt 501 ]; then
    echo "dll-imports: FAIL: $(basename "$dll") needs subsystem version $subsystem/100, above XP's 5.01" >&2
    exit 1
fi

actual=$(imports "$dll")
[ -n "$actual" ] || { echo "dll-imports: no import found in $dll" >&2; exit 1; }
if [ -z "$list" ]; then
    printf '%s\n' "$actual"
    exit 0
fi

reviewed=$(grep -v '^\s*#' "$list" | sed '/^\s*$/d' | LC_ALL=C sort -u)
new=$(LC_ALL=C comm -23 <(printf '%s\n' "$actual") <(printf '%s\n' "$reviewed"))
gone=$(LC_ALL=C comm -13 <(printf '%s\n' "$actual") <(printf '%s\n' "$reviewed"))
echo "dll-imports: $(printf '%s\n' "$actual" | wc -l) imports of $(basename "$dll")"
if [ -n "$gone" ]; then
    echo "dll-imports: reviewed but no longer imported (may be dropped from $(basename "$list")):"
    printf '  %s\n' $gone
fi
if [ -n "$new" ]; then
    echo "dll-imports: FAIL: imports not in the reviewed list $list:" >&2
    printf '  %s\n' $new >&2
    echo "Check that each exists on Windows XP SP3, then add it to the list." >&2
    exit 1
fi
echo "dll-imports: every import is in the reviewed list"
