#!/usr/bin/env bash
# Short libFuzzer runs of the drawing language, of whole headless sessions and of the
# experiment's command line.
# FUZZ_SECONDS sets the length of each run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
# A minute each in CI, a few seconds on a developer's machine.
if [ "${CI:-}" = "true" ]; then default_seconds=60; else default_seconds=10; fi
seconds=${FUZZ_SECONDS:-$default_seconds}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ missing; install clang and libclang-rt-14-dev" >&2
    exit 1
fi
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFIG_FUZZ=ON -DFIG_TESTS=OFF -DFIG_BENCH=OFF -DFIG_WINDOW=OFF >/dev/null
targets=(macro session experiment classroom)
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" >/dev/null

for target in "${targets[@]}"; do
    work="$build/corpus-$target"
    mkdir -p "$work" "$build/crashes"
    rm -f "$build/crashes/$target-"*
    echo "fuzz: $target for ${seconds}s"
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
        "$work" "$root/tests/fuzz/corpus/$target" 2>&1 | grep -E '^(Done|stat::number_of_executed_units|==|SUMMARY)' || true
    if ls "$build/crashes/$target-"* >/dev/null 2>&1; then
        echo "fuzz: $target found a fault; inputs in $build/crashes" >&2
        exit 1
    fi
done
