#!/usr/bin/env bash
# Makes the compiler cache large enough for two full builds (the sanitizer build of the tests and
# one more, for example a clone in another folder or a Release build). A larger limit is kept:
# lowering it would throw away what other checkouts on the machine have cached.
set -euo pipefail
command -v ccache >/dev/null || exit 0

need_gib=${KIV_CCACHE_GIB:-6}
current=$(ccache -k max_size)
# "5.0G", "500.0M", "1.5T", "0" (no limit); binary units with an "i".
current_gib=$(awk -v s="$current" 'BEGIN {
    n = s + 0; u = substr(s, length(s), 1); if (u == "i") u = substr(s, length(s) - 1, 1)
    if (n == 0) { print 1e9; exit }
    f = (u == "k" || u == "K") ? 1 / 1048576 : (u == "M") ? 1 / 1024 : (u == "T") ? 1024 : 1
    print n * f }')
if awk -v c="$current_gib" -v n="$need_gib" 'BEGIN { exit !(c < n) }'; then
    echo "ccache-size: raising the cache limit from $current to ${need_gib}G"
    ccache --max-size="${need_gib}G" >/dev/null
fi
