#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those named as arguments).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
build=${KIV_BENCH_DIR:-$repo/build-bench}
bash scripts/setup-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_BENCH=ON \
    -DKIV_BUILD_TESTS=OFF -DKIV_HEADER_CHECK=OFF >/dev/null
cmake --build "$build"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    mapfile -t names < <(find "$build/bench" -maxdepth 1 -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi
for n in "${names[@]}"; do
    echo "== $n"
    "$build/bench/$n"
done
