#!/usr/bin/env bash
# Tests check_layers.sh on a small tree with the project's map: the tree passes as it is, and
# each way round the rules (a relative include, an indented one, a folder the map does not
# list, a Windows header by another spelling, a rule changed in the map) fails.
# Usage: check_layers_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$2
check=$source_dir/tests/docs/check_layers.sh

# A fresh tree: the map, and one header in every folder it lists, each including only what
# its row allows.
fresh() {
    rm -rf "$work"
    mkdir -p "$work/docs" "$work/res"
    cp "$source_dir/docs/architecture.md" "$work/docs/"
    for dir in src/platform src/host src/scriptobjects src/plugin src/wincom src/winplatform \
               src/comserver tools/hostdriver tools/hosttool; do
        mkdir -p "$work/$dir"
        printf '#pragma once\n#include <string>\n' >"$work/$dir/${dir##*/}.h"
    done
    printf '#include "platform/platform.h"\n' >>"$work/src/plugin/plugin.h"
    printf '#include <windows.h>\n#include "wincom/wincom.h"\n' >>"$work/src/winplatform/winplatform.h"
}

source "$(dirname "${BASH_SOURCE[0]}")/check_cases.sh"

fresh
expect pass "the tree as it is"

fresh
printf '#include "../plugin/plugin.h"\n' >>"$work/src/platform/platform.h"
expect fail "a relative include up a layer" "src/platform/platform.h:3"

fresh
printf '  #  include "plugin/plugin.h"\n' >>"$work/src/host/host.h"
expect fail "an indented include" "src/host/host.h:3"

fresh
mkdir -p "$work/src/extra"
printf '#include "platform/platform.h"\n' >"$work/src/extra/extra.cpp"
expect fail "a folder the map does not list" "src/extra/extra.cpp"

fresh
mkdir -p "$work/src/extra"
printf '#pragma once\n' >"$work/src/extra/extra.h"
printf '#include "extra/extra.h"\n' >>"$work/src/comserver/comserver.h"
expect fail "an include of a folder the map does not list" "src/comserver/comserver.h:3"

fresh
printf '#include <wrl/client.h>\n' >>"$work/src/plugin/plugin.h"
expect fail "<wrl/client.h> in the core" "src/plugin/plugin.h:4"

fresh
printf '#include <Windows.h>\n' >>"$work/src/scriptobjects/scriptobjects.h"
expect fail "<Windows.h> in the core" "src/scriptobjects/scriptobjects.h:3"

fresh
printf '#include "windows.h"\n' >>"$work/src/host/host.h"
expect fail "a quoted Windows header in the core" "src/host/host.h:3"

fresh
sed -i 's/^\(| `src\/plugin\/` .*| \)`platform\/`, /\1/' "$work/docs/architecture.md"
expect fail "a rule read from the map" "src/plugin/plugin.h:3"

finish "include check"
