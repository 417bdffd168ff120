#!/usr/bin/env bash
# The threaded code's tests under ThreadSanitizer: the class server (its connections, the
# event stream, replays beside posts) and the experiment's parallel runs. A tree of its own,
# build-tsan/, with clang and without the window, building only those tests' programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/.ci/unavailable.sh"
build="$root/build-tsan"
command -v clang++ >/dev/null || unavailable threads "clang++ is missing; install clang"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DCMAKE_CXX_COMPILER=clang++ -DFIG_THREAD_SANITIZER=ON -DFIG_WINDOW=OFF -DFIG_BENCH=OFF \
    -DFIG_TESTS=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target tests_classroom tests_experiment >/dev/null
# A race is a failure of the test it happens in; the report says where.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
run() { ctest --test-dir "$build" -j"${JOBS:-$(nproc)}" --output-on-failure "$@"; }
run -L classroom
run -L experiment -R 'ParallelRuns|LoneRuns|Interruption'
echo "threads: the class server's and the parallel runs' tests found no race"
