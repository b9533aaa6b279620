#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, the benchmarks included, and runs every test
# under ctest; each benchmark runs once on a tiny input, timing nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
dir="$top/build-test"
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Debug -DPARVO_SANITIZE=ON -DPARVO_TESTS=ON -DPARVO_BENCH=ON
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(( $(nproc 2>/dev/null || echo 2) * 2 ))
cd "$dir"
# Many tests wait on pseudo-terminals, so twice the cores keeps the machine
# busy. A failing test fails the run: nothing is tried twice.
ctest --output-on-failure -j "$jobs" "$@"
