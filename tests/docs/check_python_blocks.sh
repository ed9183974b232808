#!/usr/bin/env bash
# A Python syntax check (ast.parse) of every ```python block of the scripting guide.
# Usage: check_python_blocks.sh GUIDE WORKDIR PYTHON
set -euo pipefail
here=$(dirname "$0")
status=0
blocks=$("$here/extract_blocks.sh" "$1" python py "$2/python")
for block in $blocks; do
    "$3" -c 'import ast, sys; ast.parse(open(sys.argv[1]).read(), sys.argv[1]); print(sys.argv[1], "syntax OK")' "$block" || status=1
done
exit $status
