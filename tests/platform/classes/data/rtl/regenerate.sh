#!/usr/bin/env bash
# Rewrites form.bin, form.res and form.txt with the run-time library's component streaming, and
# prints what that library reads from each of them and from the forms our writer makes of the
# same tree (kiv-form.*, pinned byte for byte by streamingreference_test.cpp). Needs Debian's
# fp-compiler (3.2.2); the tests only read the committed files.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fpc -v0 -FE"$work" makeforms.pas >/dev/null
"$work/makeforms"
"$work/makeforms" check form.bin form.res form.txt kiv-form.*
