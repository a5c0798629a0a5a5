#!/usr/bin/env bash
# Starts kivb on the demo database, at the login panel with the demo user's name and password
# filled in (demo/README.md lists the demo users). On a fresh machine it first installs what is
# needed, builds kivb (Release, in build-demo/, through the compiler cache), starts the private
# PostgreSQL server and loads the demo database. The server is stopped again when kivb ends,
# unless it was running before. KIV_DEMO_USER and KIV_DEMO_PASSWORD log in as someone else.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo.sh: no display to show kivb on (DISPLAY is not set); run it in a desktop session or under xvfb-run" >&2
    exit 1
fi

build=${KIV_DEMO_BUILD_DIR:-$repo/build-demo}
user=${KIV_DEMO_USER:-operator}
password=${KIV_DEMO_PASSWORD:-demo123}

bash scripts/setup-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_SANITIZE=OFF \
    -DKIV_BUILD_TESTS=OFF -DKIV_HEADER_CHECK=OFF >/dev/null
cmake --build "$build" --target kivb

# Whether the private server answers already; then it is left running afterwards.
server_was_up=no
if env_text=$(bash scripts/pg.sh env 2>/dev/null); then
    eval "$env_text"
    if psql -X -q -w "$KIV_TEST_PG dbname=postgres" -c 'select 1' >/dev/null 2>&1; then
        server_was_up=yes
    fi
fi
bash scripts/pg.sh start
[ "$server_was_up" = yes ] || trap 'bash scripts/pg.sh stop' EXIT
eval "$(bash scripts/pg.sh env)"
bash scripts/demo-db.sh

"$build/src/kivb" "$KIV_DEMO_CONN" "$user/$password"
