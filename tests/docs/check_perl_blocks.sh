#!/usr/bin/env bash
# perl -c on every ```perl block of the scripting guide.
# Usage: check_perl_blocks.sh GUIDE WORKDIR
set -euo pipefail
here=$(dirname "$0")
status=0
blocks=$("$here/extract_blocks.sh" "$1" perl pl "$2/perl")
for block in $blocks; do
    perl -c "$block" || status=1
done
exit $status
