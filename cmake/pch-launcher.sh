#!/usr/bin/env bash
# Compiles a precompiled header set, then writes its checksum beside it ("<set>.sum"). The compiler
# cache reads that file (pch_external_checksum) instead of hashing the 150 MB set again for every
# unit that includes it, which cost more than a cache hit itself.
set -euo pipefail
"$@"
out=
prev=
for arg in "$@"; do
    [ "$prev" != -o ] || out=$arg
    prev=$arg
done
case "$out" in
    *.gch)
        sum=$(md5sum < "$out")
        printf '%s\n' "${sum%% *}" > "$out.sum.tmp"
        mv -f "$out.sum.tmp" "$out.sum"
        ;;
esac
