#!/usr/bin/env bash
# Short libFuzzer runs of every target in tests/fuzz (each NAME_fuzz.cpp there is the target
# fuzz_NAME, its seeds in tests/fuzz/corpus/NAME), side by side, one per core at most.
# A target fails the check when it finds a fault, exits non-zero or executes no input; each
# prints how many inputs it ran and how many a second.
# FUZZ_SECONDS sets the length of each run; JOBS caps how many run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/.ci/unavailable.sh"
source "$root/.ci/sanitizer-build.sh"
# The sanitizer build's tree: after ./dev test's sanitizer build only the targets' own files
# are left to compile.
build="$root/build-asan"
# Half a minute each in CI (five targets share two cores there), a few seconds on a
# developer's machine.
if [ "${CI:-}" = "true" ]; then default_seconds=30; else default_seconds=10; fi
seconds=${FUZZ_SECONDS:-$default_seconds}

command -v clang++ >/dev/null ||
    unavailable fuzz "clang++ is missing; install clang and libclang-rt-14-dev"
cmake -S "$root" -B "$build" "${sanitizer_build_options[@]}" >/dev/null
mapfile -t targets < <(cd "$root/tests/fuzz" && ls -- *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" >/dev/null

cores=$(nproc)
at_once=${JOBS:-$cores}
if [ "$at_once" -gt "$cores" ]; then at_once=$cores; fi
work="$build/fuzz"
logs="$work/logs"
mkdir -p "$logs" "$work/crashes"

# A target's own libFuzzer options. The session's inputs (two bytes a key) are bounded at
# 2000 bytes, a thousand keys: whole runs and what comes after them (libFuzzer's own bound
# is 4096 bytes; it lengthens its inputs step by step towards either). A class request's
# replay is bounded by its round's values, far below a second even under the sanitizers: one
# that runs for 5 s is a loop, reported as a timeout.
declare -A target_options=([session]="-max_len=2000" [classroom]="-timeout=5")

fuzz_one() {  # TARGET: one run; its output goes to its log
    local target=$1 seeds=() options
    read -r -a options <<<"${target_options[$target]:-}"
    mkdir -p "$work/corpus-$target"
    rm -f "$work/crashes/$target-"*
    if [ -d "$root/tests/fuzz/corpus/$target" ]; then seeds=("$root/tests/fuzz/corpus/$target"); fi
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/crashes/$target-" \
        "${options[@]}" "$work/corpus-$target" "${seeds[@]}" >"$logs/$target.log" 2>&1
}

# What one finished run says; fails, with the reason, unless it ran inputs and found nothing.
judge() {  # TARGET STATUS
    local target=$1 status=$2 log="$logs/$1.log" executed per_second
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
    if ls "$work/crashes/$target-"* >/dev/null 2>&1; then
        grep -E '^(==|SUMMARY)' "$log" | head -20 >&2 || true
        echo "fuzz: $target found a fault; inputs in $work/crashes, log $log" >&2
        return 1
    fi
    if [ "$status" -ne 0 ]; then
        tail -n 20 "$log" >&2
        echo "fuzz: $target exited with status $status (log $log)" >&2
        return 1
    fi
    if [ -z "$executed" ] || [ "$executed" -eq 0 ]; then
        tail -n 20 "$log" >&2
        echo "fuzz: $target executed no input (log $log)" >&2
        return 1
    fi
    # How long the inputs it kept grew: the session target's must reach long key scripts.
    local sizes kept longest long
    sizes=$(find "$work/corpus-$target" -type f -printf '%s\n')
    kept=$(grep -c . <<<"$sizes" || true)
    longest=$(sort -n <<<"$sizes" | tail -n1)
    long=$(awk '$1 > 1000' <<<"$sizes" | grep -c . || true)
    echo "fuzz: $target ran $executed inputs in ${seconds} s, ${per_second:-?} a second;" \
        "$kept new inputs kept, the longest ${longest:-0} bytes, $long past 1000 bytes"
}

echo "fuzz: ${targets[*]} for ${seconds} s each, $at_once at a time"
failed=0
for ((first = 0; first < ${#targets[@]}; first += at_once)); do
    batch=("${targets[@]:first:at_once}")
    pids=()
    for target in "${batch[@]}"; do
        fuzz_one "$target" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        judge "${batch[$i]}" "$status" || failed=1
    done
done
exit "$failed"
