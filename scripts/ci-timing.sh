#!/usr/bin/env bash
# Times CI's own run on two cores, the way its limits are stated: a clean clone of a revision with
# an empty compiler cache, then a second clean clone with the cache the first one filled.
#
#   scripts/ci-timing.sh [REV] [CPUS]     (defaults: HEAD, 0,1)
#
# Run it on an otherwise quiet machine; two revisions can be compared side by side by running two
# copies at once on disjoint CPUs (e.g. 0,1 and 2,3). Prints, for each run, the whole `.ci/run`,
# its processor time (user+sys, which other work on the machine inflates far less than the wall
# time), its build part (the span of the build's own log) and the build's job time by kind, and
# keeps the logs in the scratch folder.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
rev=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")
cpus=${2:-0,1}
work=$(mktemp -d "${TMPDIR:-/tmp}/kivb-ci-timing.XXXXXX")
export CCACHE_DIR=$work/ccache
mkdir -p "$CCACHE_DIR"

build_seconds() {
    # The build log's last end time, in milliseconds from the build's start.
    # (CI builds in build-clang since it builds with clang; older revisions in build.)
    local log
    log=$(ls "$1"/build*/.ninja_log | head -n 1)
    awk -F'\t' '!/^#/ && $2 > m { m = $2 } END { printf "%.0f", m / 1000 }' "$log"
}

job_time_by_kind() {
    # Seconds of compile and link jobs in the build log, by what they build.
    awk -F'\t' '
        /^#/ { next }
        {
            kind = "other"
            if ($4 ~ /headercheck/) kind = "header check"
            else if ($4 ~ /cmake_pch/) kind = "precompiled sets"
            else if ($4 ~ /^bench\/.*\.o$/) kind = "benchmark units"
            else if ($4 ~ /^tests\/.*\.o$/) kind = "test units"
            else if ($4 ~ /^src\/.*\.o$/) kind = "library units"
            else if ($4 !~ /\./) kind = "links"
            sum[kind] += ($2 - $1) / 1000
            all += ($2 - $1) / 1000
        }
        END {
            for (kind in sum) printf "    %-17s %6.0f s\n", kind, sum[kind]
            printf "    %-17s %6.0f s\n", "all jobs", all
        }' "$1"
}

run() {
    local name=$1 clone=$work/$1 start end
    git clone -q --no-local "$repo" "$clone"
    git -C "$clone" checkout -q "$rev"
    load_before=$(cut -d' ' -f1 /proc/loadavg)
    start=$(date +%s)
    if CI=true taskset -c "$cpus" /usr/bin/time -f '%U %S' -o "$work/$name.time" \
        bash "$clone/.ci/run" >"$work/$name.log" 2>&1; then
        status=passed
    else
        status=FAILED
    fi
    end=$(date +%s)
    echo "$name: .ci/run $((end - start)) s ($status), processor" \
        "$(awk '{ printf "%.0f", $1 + $2 }' "$work/$name.time") s, build $(build_seconds "$clone") s," \
        "load average $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
    cp "$(ls "$clone"/build*/.ninja_log | head -n 1)" "$work/$name.ninja_log" || true
    job_time_by_kind "$work/$name.ninja_log"
    rm -rf "$clone"
}

echo "revision $rev on CPUs $cpus; logs in $work"
run cold
run warm
