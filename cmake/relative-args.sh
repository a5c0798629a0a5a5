#!/usr/bin/env bash
# Runs the command with the build folder's paths in its arguments made relative to that folder
# (where the build runs each compile). The compiler cache rewrites the paths of the options it
# knows, not those behind -Xclang (the precompiled header's own), which tied every hit over a
# precompiled set to one clone's folder.
set -euo pipefail
args=()
for arg in "$@"; do
    case "$arg" in
        "$PWD"/*) arg=${arg#"$PWD"/} ;;
    esac
    args+=("$arg")
done
exec "${args[@]}"
