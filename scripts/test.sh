#!/usr/bin/env bash
# Builds everything (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test
# against a private PostgreSQL server. Extra arguments go to ctest (for example -L unit).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
build=${KIV_BUILD_DIR:-$repo/build}

bash scripts/setup-deps.sh
bash scripts/check-format.sh

cmake -S . -B "$build" -G Ninja -DKIV_SANITIZE="${KIV_SANITIZE:-ON}" >/dev/null
cmake --build "$build"

bash scripts/pg.sh start
trap 'bash scripts/pg.sh stop' EXIT
eval "$(bash scripts/pg.sh env)"
bash scripts/demo-db.sh

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
