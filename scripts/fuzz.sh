#!/usr/bin/env bash
# Builds the libFuzzer targets of the portable core with clang in build/fuzz and runs each of
# them for the given time on a copy of its seed corpus, all targets at once. Each target runs in
# libFuzzer's fork mode: the fuzzing happens in child processes, so a run can go on for hours
# and the corpus it grows is kept between the children. Timeouts and out-of-memory stops count
# as findings like crashes and end the run of that target.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]   (default 20 seconds, every target)
#
# Environment:
#   FUZZ_JOBS   fork jobs per target (default 1)
#   FUZZ_OUT    folder for this run (default build/fuzz/runs/<date-time>)
#
# The run folder holds, per target, the grown corpus, the crash artifacts and the log, and a
# report of executions and coverage per target (report.txt, also printed). The seed corpus in
# fuzz/corpus/ is only read. Fails when any target finds something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
fork_jobs=${FUZZ_JOBS:-1}
build=build/fuzz
jobs=$(nproc)
((jobs > 8)) && jobs=8

CC=clang CXX=clang++ cmake -S . -B "$build" -DTESSARIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets

wanted=("$@")
if ((${#wanted[@]} == 0)); then
    for dir in fuzz/corpus/*/; do wanted+=("$(basename "$dir")"); done
fi
targets=()
for name in "${wanted[@]}"; do
    if [[ -x "$build/fuzz/$name" && -d "fuzz/corpus/$name" ]]; then
        targets+=("$name")
    else
        echo "== $name: not built or no seed corpus, skipped"
    fi
done

run=${FUZZ_OUT:-$build/runs/$(date +%Y%m%d-%H%M%S)}
pids=()
for name in "${targets[@]}"; do
    mkdir -p "$run/$name/corpus" "$run/$name/artifacts"
    cp fuzz/corpus/"$name"/* "$run/$name/corpus/" 2>/dev/null || true
    "$build/fuzz/$name" "$run/$name/corpus" -fork="$fork_jobs" -ignore_crashes=0 \
        -ignore_timeouts=0 -ignore_ooms=0 -max_total_time="$seconds" -max_len=8192 \
        -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$run/$name/artifacts/" >"$run/$name/log" 2>&1 &
    pids+=($!)
done

# The last status line of a fork-mode run reads
#   #EXECS: cov: EDGES ft: FEATURES corp: INPUTS exec/s N oom/timeout/crash: O/T/C time: Ns ...
field() { sed -n "s|.*$1 *\([0-9/]*\).*|\1|p" <<<"$2"; }

failed=0
report=$run/report.txt
printf '%-16s %-8s %12s %8s %8s %8s %10s\n' target result executions cov ft corpus seconds \
    >"$report"
for i in "${!targets[@]}"; do
    name=${targets[$i]}
    result=ok
    wait "${pids[$i]}" || result=FAILED
    last=$(grep -E '^#[0-9]+: cov:' "$run/$name/log" | tail -1 || true)
    execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    findings=$(field 'oom/timeout/crash:' "$last")
    if [[ -n $findings && $findings != 0/0/0 ]]; then result=FAILED; fi
    [[ $result == FAILED ]] && failed=1
    printf '%-16s %-8s %12s %8s %8s %8s %10s\n' "$name" "$result" "${execs:-?}" \
        "$(field 'cov:' "$last")" "$(field 'ft:' "$last")" "$(field 'corp:' "$last")" \
        "$(field ' time:' "$last")" >>"$report"
    if [[ $result == FAILED ]]; then
        echo "== $name: FAILED (log: $run/$name/log, oom/timeout/crash ${findings:-?})"
        grep -E 'MISMATCH|ERROR|SUMMARY|Test unit written|artifact' "$run/$name/log" | head -20 ||
            true
    fi
done
echo "== fuzz report ($run/report.txt)"
cat "$report"
exit $failed
