#!/usr/bin/env bash
# Compiles a precompiled header set, then writes its checksum beside it ("<set>.sum"). The compiler
# cache reads that file (pch_external_checksum) instead of hashing the set again for every unit
# that includes it, which cost more than a cache hit itself.
set -euo pipefail
"$@"
out=
depfile=
compiler=
base= # the checkout, as the compiler cache is told it (CCACHE_BASEDIR=...)
command=() # the compiler's own command line, without the launchers before it
prev=
for arg in "$@"; do
    [ "$prev" != -o ] || out=$arg
    [ "$prev" != -MF ] || depfile=$arg
    case "$arg" in
        CCACHE_BASEDIR=*) [ -n "$compiler" ] || base=${arg#CCACHE_BASEDIR=} ;;
        *clang++*) [ -n "$compiler" ] || compiler=$arg ;;
    esac
    [ -z "$compiler" ] || command+=("$arg")
    prev=$arg
done
case "$out" in
    *.gch)
        sum=$(md5sum < "$out")
        ;;
    *.pch)
        [ -n "$depfile" ] && [ -f "$depfile" ] || exit 0
        # Clang's set records the folder it was built in, so its bytes differ from clone to clone:
        # its checksum is that of what it was built from (the compiler, the command line without
        # the build folder and the checkout, every file the compiler read), so that a clone
        # elsewhere hits too.
        sum=$({
            "$compiler" --version
            printf '%s\n' "${command[@]}" | sed -e "s|$PWD|.|g" ${base:+-e "s|$base|..|g"}
            sed -e 's/\\$//' "$depfile" | tr ' ' '\n' | grep -v -e '^$' -e ':$' | xargs cat
        } | md5sum)
        ;;
    *)
        exit 0
        ;;
esac
printf '%s\n' "${sum%% *}" > "$out.sum.tmp"
mv -f "$out.sum.tmp" "$out.sum"
