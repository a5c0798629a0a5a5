#!/usr/bin/env bash
# Rewrites refs.txt, the run-time library's answers for the conversions the report engine
# mirrors (vornrtl_test.cpp reads it). Needs Debian's fp-compiler (3.2.2); the tests only read the
# committed file.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fpc -v0 -FE"$work" makerefs.pas >/dev/null
"$work/makerefs" >refs.txt
