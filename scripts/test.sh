#!/usr/bin/env bash
# Builds everything (with AddressSanitizer and UndefinedBehaviorSanitizer; the benchmarks are
# compiled, not run) and runs every test against a private PostgreSQL server. Extra arguments go to
# ctest (for example -L unit). KIV_WERROR=ON makes compiler warnings errors (CI's configuration);
# KIV_COMPILER=clang builds with clang instead of the system's default compiler.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
# Another compiler builds in a folder of its own (build-clang), so that neither build is redone.
compiler=${KIV_COMPILER:-default}
if [ "$compiler" = default ]; then
    build=${KIV_BUILD_DIR:-$repo/build}
else
    build=${KIV_BUILD_DIR:-$repo/build-$compiler}
fi

bash scripts/setup-deps.sh
bash scripts/check-format.sh
bash scripts/ccache-size.sh

# Without the sanitizers the build is a plain Release one (KIV_BUILD_TYPE names another).
sanitize=${KIV_SANITIZE:-ON}
if [ "$sanitize" = OFF ]; then
    build_type=${KIV_BUILD_TYPE:-Release}
else
    build_type=${KIV_BUILD_TYPE:-Debug}
fi
compilers=()
case "$compiler" in
    default) ;;
    clang) compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14) ;;
    gcc) compilers=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
    *) echo "KIV_COMPILER: gcc or clang, not '$compiler'" >&2; exit 2 ;;
esac
# The sanitizer build links the system's libraries as shared libraries: each is linked once instead
# of into every test executable and benchmark (a Release build keeps them static).
cmake -S . -B "$build" -G Ninja "${compilers[@]}" -DKIV_SANITIZE="$sanitize" -DKIV_BUILD_BENCH=ON \
    -DKIV_SHARED_LIBS="${KIV_SHARED_LIBS:-$sanitize}" -DCMAKE_BUILD_TYPE="$build_type" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${KIV_WERROR:-OFF}" >/dev/null
# The launcher set up in CMakeLists.txt logs every compile of this build folder here.
rm -f "$build/ccache-stats.log"
cmake --build "$build"

bash scripts/pg.sh start
trap 'bash scripts/pg.sh stop' EXIT
eval "$(bash scripts/pg.sh env)"
bash scripts/demo-db.sh

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" || status=$?

if [ -f "$build/ccache-stats.log" ]; then
    echo "Compiler cache, this build:"
    CCACHE_STATSLOG="$build/ccache-stats.log" ccache --show-log-stats | grep -E '^ *(Hits|Misses):'
fi
exit "$status"
