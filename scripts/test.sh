#!/usr/bin/env bash
# Builds and runs every test: Release first (unit tests, the hosted bundle,
# the benchmarks' build), then the unit tests again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${KVQ_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"

# Tests that open windows need an X server; start one when there is none.
run_tests() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
    else
        "$@"
    fi
}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
(cd build/release && run_tests ctest --output-on-failure -j "$jobs")

# The state reader under a coverage-guided fuzzer for a bounded minute,
# where clang is there to build it.
if command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release -DKVQ_FUZZ=ON \
          -DKVQ_BUILD_PLUGIN=OFF -DKVQ_BUILD_BENCHMARKS=OFF
    cmake --build build/fuzz --target kvq_state_fuzzer -j "$jobs"
    fuzzer=build/fuzz/kvq_state_fuzzer_artefacts/Release/kvq_state_fuzzer
    mkdir -p build/fuzz/corpus build/fuzz/seeds
    "$fuzzer" --write-seeds=build/fuzz/seeds
    if ! "$fuzzer" -max_total_time=60 -max_len=65536 -rss_limit_mb=4096 -detect_leaks=0 \
                   -print_final_stats=1 -artifact_prefix=build/fuzz/ \
                   build/fuzz/corpus build/fuzz/seeds > build/fuzz/fuzz.log 2>&1; then
        tail -n 60 build/fuzz/fuzz.log
        echo "The state-reader fuzzer found a failure; the input is in build/fuzz/"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' build/fuzz/fuzz.log
fi

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKVQ_SANITIZE=ON \
      -DKVQ_BUILD_PLUGIN=OFF -DKVQ_BUILD_BENCHMARKS=OFF
cmake --build build/sanitize --target kvq_tests -j "$jobs"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/sanitize && run_tests ctest --output-on-failure -j "$jobs")
