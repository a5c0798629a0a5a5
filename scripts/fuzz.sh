#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) in a
# build folder of their own and runs one target for a number of seconds on its seed corpus.
#   scripts/fuzz.sh [target] [seconds] [extra libFuzzer options...]
#   scripts/fuzz.sh text_reader_fuzz 300
# A target whose input has key words runs with the dictionary of its language from
# tests/fuzz/dicts (KIV_FUZZ_DICT=off runs it without).
# Inputs are at most 8 KB (32 KB for the compiler, 512 bytes for number texts). New inputs go to a
# working corpus in the build folder; the seeds in tests/fuzz/corpus stay as they are. Crashing
# inputs are written to the build folder's fuzz-artifacts/.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
build=${KIV_FUZZ_DIR:-$repo/build-fuzz}
target=${1:-text_reader_fuzz}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

bash scripts/setup-deps.sh

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKIV_BUILD_FUZZ=ON -DKIV_SANITIZE=ON -DKIV_BUILD_TESTS=OFF -DKIV_HEADER_CHECK=OFF >/dev/null
cmake --build "$build" --target "$target"

# The compiler's inputs must be able to nest up to its cap and past it (500 levels: about 13 KB
# of nested routine declarations); the readers, script runs and SQL texts need no more than 8 KB;
# a number, date or pattern a user types is short.
case $target in
    compiler_fuzz) max_len=32768 ;;
    # Report key texts, format strings and arguments: a hand-written text is a few KB.
    vornkeys_fuzz | vornformat_fuzz | vornargs_fuzz) max_len=8192 ;;
    number_text_fuzz) max_len=512 ;;
    *) max_len=8192 ;;
esac

seeds=$repo/tests/fuzz/corpus/${target%_fuzz}
case $target in
    code_reader_fuzz | compiler_fuzz | script_run_fuzz) dict=script ;;
    *) dict=${target%_fuzz} ;;
esac
dict=$repo/tests/fuzz/dicts/$dict.dict
dict_option=()
if [ -f "$dict" ] && [ "${KIV_FUZZ_DICT:-on}" != off ]; then
    dict_option=(-dict="$dict")
fi
work=$build/corpus/$target
artifacts=$build/fuzz-artifacts
mkdir -p "$work" "$artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
"$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -artifact_prefix="$artifacts/" "${dict_option[@]}" "$@" "$work" "$seeds"
