#!/usr/bin/env bash
# Writes src/reports/language/kivvorncodematrix.cpp, the report engine's recoding tables, from
# the published code pages (the system's iconv) and the deviations in
# src/reports/language/tools/codepages.txt.
set -euo pipefail
tools="$(cd "$(dirname "$0")/../src/reports/language/tools" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O1 -Wall -Wextra -o "$work/makecodepages" "$tools/makecodepages.cpp" \
    "$tools/codepagecomposer.cpp"
"$work/makecodepages" "$tools/codepages.txt" "$tools/../kivvorncodematrix.cpp"
