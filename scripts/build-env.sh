# Sourced by the build scripts (from the repository's root): how every build
# tree of theirs is made.

jobs=${KVQ_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"

# Ninja keeps every core busy across targets; a build tree made before keeps
# the generator it was made with.
if command -v ninja >/dev/null 2>&1; then
    export CMAKE_GENERATOR=Ninja
fi

# clang for every tree: its precompiled header is read only as far as a source
# needs it, where gcc loads all of JUCE's into every compile (a build takes
# about a quarter of gcc's time), its sanitized test binaries start in a
# fraction of the time, and its UBSan also checks float-to-int conversions.
# Given at every configure, so that a tree made with another compiler is remade.
kvq_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

# The test command's trees: a warning in our own sources fails the build.
kvq_strict=(-DKVQ_WARNINGS_AS_ERRORS=ON)

# The sanitized trees' run-time options. The sanitizers' option parser ends a
# value at a space, comma or colon unless it is quoted, so no path of the
# clone goes in them: the test binary carries its suppressions
# (tests/support/AsanSuppressions.cpp).
kvq_asan_options="detect_leaks=0:abort_on_error=1"
kvq_ubsan_options="print_stacktrace=1:halt_on_error=1"
kvq_tsan_options="halt_on_error=1:second_deadlock_stack=1"
