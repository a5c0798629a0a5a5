#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and the demo.
#
#   scripts/pg.sh start   initialise (once) and start the cluster
#   scripts/pg.sh stop    stop it
#   scripts/pg.sh env     print KIV_TEST_PG=<connection text> (eval it)
#
# The cluster lives in a folder of its own (one per checkout), listens on 127.0.0.1 only, on a
# free port chosen at first start, and has no Unix socket. Loopback connections are trusted, except
# for the role kiv_login, which must give its password (tests of refused logins use it).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
key=$(printf '%s' "$repo" | cksum | cut -d' ' -f1)
dir=${KIV_PG_DIR:-${TMPDIR:-/tmp}/kivb-pg-$(id -u)-$key}
data=$dir/data
database=kivtest
login_role=kiv_login
login_password=kiv_login_pw

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bindir/pg_ctl" ] || { echo "pg.sh: PostgreSQL server binaries not found" >&2; exit 1; }

# As root the server runs as the postgres user, which owns the cluster folder.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

pick_port() {
    local p
    for p in $(seq 55432 55631); do
        port_in_use "$p" || { echo "$p"; return; }
    done
    echo "pg.sh: no free port" >&2
    exit 1
}

psql_run() {
    as_owner "$bindir/psql" -X -q -h 127.0.0.1 -p "$(cat "$dir/port")" -U postgres "$@"
}

init_cluster() {
    mkdir -p "$dir"
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    as_owner "$bindir/initdb" -D "$data" -U postgres --encoding=UTF8 --locale=C.UTF-8 \
        --auth=trust >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner sh -c "cat > '$data/pg_hba.conf'" <<HBA
host all $login_role 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
HBA
    pick_port | as_owner sh -c "cat > '$dir/port'"
}

start() {
    [ -f "$data/PG_VERSION" ] || init_cluster
    local port
    port=$(cat "$dir/port")
    if as_owner "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; then
        return 0
    fi
    if port_in_use "$port"; then
        pick_port | as_owner sh -c "cat > '$dir/port'"
        port=$(cat "$dir/port")
    fi
    as_owner "$bindir/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories='' -c fsync=off -c max_connections=200" \
        start >/dev/null || { tail -n 20 "$dir/server.log" >&2; exit 1; }
    if ! psql_run -d postgres -tAc "select 1 from pg_database where datname='$database'" | grep -q 1; then
        psql_run -d postgres -c "create database $database"
    fi
    psql_run -d postgres -c "do \$\$ begin
        if not exists (select 1 from pg_roles where rolname = '$login_role') then
            create role $login_role login password '$login_password';
        end if; end \$\$"
}

stop() {
    [ -f "$data/PG_VERSION" ] || return 0
    as_owner "$bindir/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

env_text() {
    local port
    port=$(cat "$dir/port")
    echo "KIV_TEST_PG='host=127.0.0.1 port=$port dbname=$database user=postgres'"
    echo "KIV_TEST_PG_LOGIN='host=127.0.0.1 port=$port dbname=$database user=$login_role password=$login_password'"
    echo "export KIV_TEST_PG KIV_TEST_PG_LOGIN"
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    env) env_text ;;
    *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
