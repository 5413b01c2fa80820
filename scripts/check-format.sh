#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format 14 writes under
# .clang-format. The whole tree is formatted, so every file is checked, which
# also covers every changed line; tables aligned by hand are fenced off with
# "// clang-format off" and "// clang-format on" in the sources themselves.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
else
    find benchmarks fuzz library plugin tests tools \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 -r clang-format-14 --dry-run --Werror
