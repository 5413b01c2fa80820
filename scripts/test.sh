#!/usr/bin/env bash
# Builds and runs every test: Release first (unit tests, the hosted bundle,
# every benchmark once, briefly), a build from a folder whose name holds a space, the
# state-reader fuzzer, then the unit tests again under ASan and UBSan, and once
# more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Sources as .clang-format writes them, before anything is built.
bash scripts/check-format.sh

source scripts/build-env.sh

# Tests that open windows need an X server; start one when there is none.
# -noreset: every test process connects, and a server that resets whenever its
# last client leaves can drop a process connecting at that moment (SIGPIPE).
# The screen holds the largest editor (2664 x 1492) for the hosted editor test.
run_tests() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 2880x1620x24 -noreset" "$@"
    else
        "$@"
    fi
}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release "${kvq_compilers[@]}" "${kvq_strict[@]}"
cmake --build build/release -j "$jobs"
(cd build/release && run_tests ctest --output-on-failure -j "$jobs")

# Every benchmark once, briefly, so that one that crashes (at exit too) fails
# the test command; its figures are read by hand, not checked here.
(cd build/release && run_tests ./kvq_benchmarks --benchmark_min_time=0.001 > benchmarks-once.log 2>&1) ||
    { tail -n 40 build/release/benchmarks-once.log; echo "A benchmark failed: build/release/benchmarks-once.log"; exit 1; }

# The later trees take the resource generator the Release tree built rather
# than compile JUCE modules for one of their own.
export KVQ_RESGEN="$PWD/build/release/kvq_resgen_artefacts/Release/kvq_resgen"

# A clone whose path holds a space: a copy of the sources in such a folder
# configures and builds the shared code, whose precompiled header takes such
# paths through the compiler launcher. Its objects are the Release tree's, so
# ccache serves every compile but the precompiled header's. The copy keeps its
# build tree and the sources' times, so a later run rebuilds only what changed.
# There a program of each sanitizer reads the options the sanitized stages
# below set, as a clone in that folder sets them: their parser fails at a space
# it does not expect, which a path of the clone in them would bring.
spaced="build/path check/vt kvq"
mkdir -p "$spaced"
find "$spaced" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
tar -c --exclude=./build --exclude=./.git . | tar -x -C "$spaced"
(
    cd "$spaced"
    source scripts/build-env.sh
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release "${kvq_compilers[@]}" "${kvq_strict[@]}" \
          -DKVQ_BUILD_PLUGIN=OFF -DKVQ_BUILD_BENCHMARKS=OFF -DKVQ_RESGEN="$KVQ_RESGEN" > /dev/null
    cmake --build build/release --target VT_KVQ -j "$jobs" > build/release/path-check.log ||
        { tail -n 40 build/release/path-check.log; echo "The build from \"$spaced\" failed"; exit 1; }

    # Run from a folder as deep as the sanitized trees' tests run in.
    cd build/release
    printf 'int main() { return 0; }\n' |
        clang++ -fsanitize=address,undefined -x c++ - ../../tests/support/AsanSuppressions.cpp -o "sanitizer probe asan"
    printf 'int main() { return 0; }\n' | clang++ -fsanitize=thread -x c++ - -o "sanitizer probe tsan"
    ASAN_OPTIONS=$kvq_asan_options UBSAN_OPTIONS=$kvq_ubsan_options "./sanitizer probe asan" &&
        TSAN_OPTIONS=$kvq_tsan_options "./sanitizer probe tsan" ||
        { echo "The sanitizers' options fail from \"$spaced\""; exit 1; }
)

# The state reader under a coverage-guided fuzzer for a bounded minute.
bash scripts/fuzz.sh

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKVQ_SANITIZE=ON "${kvq_compilers[@]}" "${kvq_strict[@]}" \
      -DKVQ_BUILD_PLUGIN=OFF -DKVQ_BUILD_BENCHMARKS=OFF -DKVQ_RESGEN="$KVQ_RESGEN"
cmake --build build/sanitize --target kvq_tests -j "$jobs"
export ASAN_OPTIONS=$kvq_asan_options UBSAN_OPTIONS=$kvq_ubsan_options
(cd build/sanitize && run_tests ctest --output-on-failure -j "$jobs")

# Every unit test under ThreadSanitizer, not only those that start threads:
# JUCE starts its timer and message threads behind many tests that start none
# themselves, and a list of the ones that do would go stale with the next test.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DKVQ_TSAN=ON "${kvq_compilers[@]}" "${kvq_strict[@]}" \
      -DKVQ_BUILD_PLUGIN=OFF -DKVQ_BUILD_BENCHMARKS=OFF -DKVQ_RESGEN="$KVQ_RESGEN"
cmake --build build/tsan --target kvq_tests -j "$jobs"
export TSAN_OPTIONS=$kvq_tsan_options
(cd build/tsan && run_tests ctest --output-on-failure -j "$jobs")
