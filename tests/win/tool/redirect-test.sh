#!/usr/bin/env bash
# The host tool's output redirected to a file is all there once the tool has returned, also on
# a loaded machine: RUNS runs of a short session on the example scripts, each redirected to a
# file of its own while busy loops keep every core occupied, must all equal the first. Before
# every tenth run the prefix's server is left time to end on its own (it stays three seconds
# after its last program), so that run starts it again: output went missing most often there.
# Usage: redirect-test.sh SOURCE_DIR BUILD_DIR WORK_DIR [RUNS]
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3 runs=${4:-100}
rm -rf "$work"
mkdir -p "$work"

burners=()
stop_burners() {
    local pid
    for pid in "${burners[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_burners EXIT
for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    burners+=($!)
done

run() {
    TESSARIN_BUILD_DIR=$build_dir "$source_dir/tools/tessarin-host" --plugin-dir \
        "$source_dir/examples" --stand-in-engines --json -e "/hello Ada" -e "tag (mood)" >"$1"
}
run "$work/first.json"
lines=$(wc -l <"$work/first.json")
if ! grep -q '"event":"end"' "$work/first.json"; then
    echo "redirect-test: the first run's output has no end event ($lines lines):" >&2
    cat "$work/first.json" >&2
    exit 1
fi
failed=0
for i in $(seq 2 "$runs"); do
    if ((i % 10 == 0)); then sleep 4; fi
    run "$work/run-$i.json"
    if ! cmp -s "$work/first.json" "$work/run-$i.json"; then
        failed=$((failed + 1))
        echo "run $i: $(wc -l <"$work/run-$i.json") of $lines lines; the difference:"
        diff "$work/first.json" "$work/run-$i.json" | head -5 || true
    fi
done
echo "$((runs - failed)) of $runs runs wrote all $lines lines before the tool returned"
[[ $failed -eq 0 ]]
