#!/usr/bin/env bash
# Tests check_sources.sh on a small tree: it passes as it is, and fails on a fresh object
# attached (on one line or over two) and on a catch of std::exception outside failureOfCaught.
# Usage: check_sources_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
check=$(cd "$1" && pwd)/tests/docs/check_sources.sh
work=$2

fresh() {
    rm -rf "$work"
    mkdir -p "$work/src/platform" "$work/src/comserver" "$work/tools" "$work/tests" "$work/bench" \
             "$work/fuzz"
    printf 'Failure failureOfCaught() {\n    try { throw; } catch (const std::exception& e) {}\n}\n' \
        >"$work/src/platform/failure.cpp"
    printf 'auto object = com::adopt(new Thing());\n' >"$work/src/comserver/thing.cpp"
    printf 'try { f(); } catch (const std::exception& error) { ADD_FAILURE(); }\n' \
        >"$work/tests/a_test.cpp"
}

source "$(dirname "${BASH_SOURCE[0]}")/check_cases.sh"

fresh
expect pass "the tree as it is"

fresh
printf 'ComPtr<Thing> t;\nt.Attach(new Thing());\n' >"$work/tools/thing.cpp"
expect fail "Attach(new ...)" "tools/thing.cpp:2"

fresh
printf 'ComPtr<Thing> t;\nt.Attach(\n    new Thing());\n' >"$work/tests/thing.h"
expect fail "Attach( over two lines" "tests/thing.h:2"

fresh
printf 'try {\n    f();\n} catch (const std::exception& e) {\n    return E_FAIL;\n}\n' \
    >"$work/src/comserver/barrier.cpp"
expect fail "a second catch of std::exception" "src/comserver/barrier.cpp:3"

fresh
printf 'try { f(); } catch (std::exception&) { return 51; }\n' >"$work/bench/b.cpp"
expect fail "a catch of std::exception by another spelling" "bench/b.cpp:1"

finish "source check"
