#!/usr/bin/env bash
# Checks the include rules of docs/architecture.md: each folder of src/ (and the host tool)
# includes only the folders below it, and the portable core no Windows header.
# Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

declare -A allowed=(
    [src/platform]="platform"
    [src/host]="platform host"
    [src/scriptobjects]="platform host scriptobjects"
    [src/plugin]="platform host scriptobjects plugin"
    [src/wincom]="wincom"
    [src/winplatform]="platform wincom winplatform"
    [src/comserver]="platform host scriptobjects plugin wincom winplatform comserver"
    [tools/hostdriver]="platform wincom winplatform hostdriver"
    [tools/hosttool]="platform wincom winplatform hostdriver hosttool"
)
core="src/platform src/host src/scriptobjects src/plugin"

status=0
for dir in "${!allowed[@]}"; do
    while IFS=: read -r file line text; do
        folder=$(sed -E 's/^#include "([a-z_]+)\/.*/\1/' <<<"$text")
        case " ${allowed[$dir]} " in
            *" $folder "*) ;;
            *) echo "$file:$line: $dir may not include $folder/: $text"; status=1 ;;
        esac
    done < <(grep -rnE '^#include "[a-z_]+/' "$dir" || true)
done
for dir in $core; do
    if hits=$(grep -rnE '^#include <(windows|ole[a-z0-9]*|oaidl|objbase|unknwn|wtypes|winreg|winuser)\.h>' "$dir"); then
        echo "$hits" | sed 's/$/: the portable core includes no Windows header/'
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "include rules hold"
exit "$status"
