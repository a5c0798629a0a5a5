#!/bin/sh
# Compiler launcher of the header check: a header only has to compile on its own, so the compiler
# checks it without generating code (it still writes the dependency file), and the object file the
# build expects is left empty. The arguments are the rest of the launcher and the compile command.
out=
previous=
for arg in "$@"; do
    if [ "$previous" = "-o" ]; then
        out=$arg
    fi
    previous=$arg
done
if [ -z "$out" ]; then
    echo "syntax-only.sh: no -o in the compile command" >&2
    exit 2
fi
"$@" -fsyntax-only || exit $?
: >"$out"
