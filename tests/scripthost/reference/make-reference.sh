#!/bin/bash
# Rebuilds the reference tables from the programs beside this script with Debian's Free Pascal
# compiler (package fp-compiler 3.2.2), under a ru_RU.UTF-8 locale. The tests read only the tables.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The Russian locale built into the scratch folder, so that nothing is installed.
localedef -i ru_RU -f UTF-8 "$out/ru_RU.UTF-8"
export LOCPATH="$out" LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
for program in roundsum routines val; do
    fpc -O1 -FE"$out" "$here/$program.pas" >/dev/null
done
# Money: sum, unit, mode, the float algorithm's result, the exact result (raw counts of 1/10000).
# The rows where the two differ go apart: the exact result is the one kept.
"$out/roundsum" >"$out/roundsum.txt"
{
    echo "# sum unit mode result (counts of 1/10000)"
    awk '$4 == $5 { print $1, $2, $3, $4 }' "$out/roundsum.txt"
} >"$here/roundsum.txt"
{
    echo "# sum unit mode float-result exact-result (counts of 1/10000)"
    awk '$4 != $5' "$out/roundsum.txt"
} >"$here/roundsum-mended.txt"
# Routines: routine, script expression, the reference text ("!" and the exception class when it
# raises); tab-separated, with \\ \t \r \n escaped.
"$out/routines" >"$here/routines.txt"
# Val: text, code, the value read (17 significant digits).
"$out/val" >"$here/val.txt"
