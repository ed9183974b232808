#!/usr/bin/env bash
# Writes the fenced ```LANGUAGE blocks of a Markdown file into OUTDIR/block1.EXT, block2.EXT ...
# and prints their paths. Fails when the file has no block of that language.
# Usage: extract_blocks.sh GUIDE LANGUAGE EXT OUTDIR
set -euo pipefail
guide=$1 language=$2 ext=$3 out=$4
mkdir -p "$out"
rm -f "$out"/block*."$ext"
awk -v lang="$language" -v ext="$ext" -v out="$out" '
    { sub(/\r$/, "") }
    !inside && $0 == "```" lang { inside = 1; n++; file = out "/block" n "." ext; printf "" > file; next }
    inside && $0 == "```" { inside = 0; close(file); print file; next }
    inside { print >> file }
' "$guide" | grep . || { echo "no \`\`\`$language block in $guide" >&2; exit 1; }
