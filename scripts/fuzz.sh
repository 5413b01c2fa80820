#!/usr/bin/env bash
# Runs the state reader under a coverage-guided fuzzer (libFuzzer) for a
# bounded minute. The corpus is kept in build/fuzz/corpus between runs, a
# failing input lands in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/build-env.sh

# KVQ_RESGEN: a resource generator built before, so this tree need not build one.
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release -DKVQ_FUZZ=ON "${kvq_compilers[@]}" "${kvq_strict[@]}" \
      -DKVQ_BUILD_PLUGIN=OFF -DKVQ_BUILD_BENCHMARKS=OFF -DKVQ_RESGEN="${KVQ_RESGEN:-}"
cmake --build build/fuzz --target kvq_state_fuzzer -j "$jobs"
fuzzer=build/fuzz/kvq_state_fuzzer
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
