# The cases of a check's own test, sourced by check_layers_test.sh and check_sources_test.sh:
# each case runs the check ($check) on the small tree in $work, which must pass, or fail and
# name the place; `finish` then ends the test with the count of the cases that went wrong.

failures=0
# Runs the check on the tree; it must end as expected, and a failure must name the line.
expect() {
    local want=$1 case=$2 line=${3:-}
    local out status=0
    out=$("$check" "$work" 2>&1) || status=$?
    if [ "$want" = pass ] && [ "$status" -ne 0 ]; then
        echo "FAIL $case: the check failed on a tree that keeps the rules:"; echo "$out"
        failures=$((failures + 1))
    elif [ "$want" = fail ] && { [ "$status" -eq 0 ] || ! grep -qF "$line" <<<"$out"; }; then
        echo "FAIL $case: the check did not report $line (status $status):"; echo "$out"
        failures=$((failures + 1))
    else
        echo "ok   $case"
    fi
}

# Removes the tree and exits: 0 when every case went as expected, naming the check.
finish() {
    rm -rf "$work"
    [ "$failures" -eq 0 ] && echo "the $1 catches every case"
    exit "$((failures > 0))"
}
