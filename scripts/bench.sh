#!/usr/bin/env bash
# Builds the benchmarks (optimised, without sanitizers) and runs them all:
# one download through the NOR plug-in and through the normal worker, the
# normal worker on 1, 4, 16 and 64 ports at once (each count in a fresh
# process), the fastboot library against the same bytes pushed by hand, and
# the image marker search. Each prints its table and its ratios against their
# targets; docs/performance.md tells what they measure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
dir="$top/build-bench"
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DPARVO_BENCH=ON -DPARVO_TESTS=OFF -DPARVO_GUI=OFF >/dev/null
cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
echo "machine: $(nproc) cores, ${cpu:-unknown CPU}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for name in serial scaling; do
  echo
  "$dir/bench/bench_$name"
done
for name in fastboot marker; do
  echo
  "$dir/bench/bench_$name" --benchmark_color=false
done
