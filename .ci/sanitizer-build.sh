# Sourced by ./dev and the fuzz check: how build-asan/ is configured. One tree gives both
# the tests run under the address and undefined-behaviour sanitizers and the fuzz targets
# (its libraries also carry libFuzzer's coverage), so that it is compiled once, with clang.
# Optimised, but with assertions on and line tables only: faults are reported with file and
# line, and the fuzz targets run at an optimised build's speed.
sanitizer_build_options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O2 -g1"
                         -DCMAKE_CXX_COMPILER=clang++ -DFIG_SANITIZE=ON -DFIG_FUZZ=ON
                         -DFIG_BENCH=OFF)
