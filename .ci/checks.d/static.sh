#!/usr/bin/env bash
# Static checks of the sources: clang-tidy (the repo's .clang-tidy) and cppcheck, both clean.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-tidy"
source "$root/.ci/unavailable.sh"
for tool in clang-tidy cppcheck; do
    command -v "$tool" >/dev/null || unavailable static "$tool is missing; ./dev installs it"
done

cmake -S "$root" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DFIG_BENCH=OFF >/dev/null
# Generated headers and test discovery are not needed: the compile database is enough.
mapfile -t sources < <(cd "$root" && git ls-files 'src/*.cpp' 'packaging/*.cpp' |
    grep -v '^src/platform/web/' | grep -v '^src/app/WebEntry.cpp')

echo "static: clang-tidy on ${#sources[@]} files"
printf '%s\n' "${sources[@]}" | (cd "$root" &&
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null) >"$build/tidy.log" || {
    grep -E 'warning:|error:' -A3 "$build/tidy.log" | head -60 >&2
    echo "static: clang-tidy found problems (full log: $build/tidy.log)" >&2
    exit 1
}

echo "static: cppcheck"
(cd "$root" && cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
    --enable=warning,performance,portability --inline-suppr \
    --suppress=missingIncludeSystem -I src "${sources[@]}")
