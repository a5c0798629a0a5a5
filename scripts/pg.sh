#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and the demo.
#
#   scripts/pg.sh start   initialise (once) and start the cluster
#   scripts/pg.sh stop    stop it
#   scripts/pg.sh env     print the connection texts (eval it)
#
# The cluster lives in a folder made with mktemp -d at first start; its name is kept in the
# checkout's ignored folder .pg/ (KIV_PG_DIR names a folder of your own instead). A folder that is a
# symbolic link, belongs to another user or is open to others is refused, never repaired or
# followed. The server listens on 127.0.0.1 only, on a free port chosen at first start, and has no
# Unix socket. Every role logs in with a scram password generated at first start; the passwords
# live in the owner-only file "pgpass" (libpq's password-file form) inside the cluster folder,
# which the connection texts name (passfile=, PGPASSFILE).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
state=$repo/.pg
database=kivtest
login_roles=(kiv_login kiv_demo)

fail() {
    echo "pg.sh: $*" >&2
    exit 1
}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bindir/pg_ctl" ] || fail "PostgreSQL server binaries not found"

# As root the server runs as the postgres user, which owns the cluster folder.
if [ "$(id -u)" -eq 0 ]; then
    owner=postgres
else
    owner=$(id -un)
fi
owner_uid=$(id -u "$owner")

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# Writes standard input to a new owner-only file inside the cluster folder, as the folder's owner.
write_private() {
    as_owner sh -c 'umask 077; cat > "$1"' sh "$1"
}

# Sets $dir to the cluster folder, or to nothing when none was made yet.
locate() {
    dir=
    if [ -n "${KIV_PG_DIR:-}" ]; then
        dir=${KIV_PG_DIR%/}
    else
        [ ! -L "$state" ] || fail "$state is a symbolic link; refusing to use it"
        [ ! -f "$state/cluster" ] || dir=$(cat "$state/cluster")
    fi
    [ -z "$dir" ] || [[ $dir =~ ^/[A-Za-z0-9/._-]+$ ]] ||
        fail "the cluster folder '$dir' must be an absolute path of letters, digits and ./_-"
    data=$dir/data
}

# An existing cluster folder must be a real folder of the cluster's owner, closed to everybody else.
check_dir() {
    [ ! -L "$dir" ] || fail "$dir is a symbolic link; refusing to use it"
    [ -d "$dir" ] || fail "$dir is not a folder; refusing to use it"
    [ "$(stat -c %u "$dir")" = "$owner_uid" ] || fail "$dir belongs to another user; refusing to use it"
    [ "$(stat -c %a "$dir")" = 700 ] || fail "$dir is open to other users; refusing to use it"
}

exists() { [ -e "$dir" ] || [ -L "$dir" ]; }

# Finds the cluster folder for a start, making a new one when there is none yet.
prepare_dir() {
    locate
    if [ -n "$dir" ] && exists; then
        check_dir
        return
    fi
    if [ -n "${KIV_PG_DIR:-}" ]; then
        # mkdir fails on anything already there, a dangling link included.
        mkdir -m 700 "$dir" || fail "cannot create $dir"
    else
        # A remembered folder that vanished is not made again under its known name.
        dir=$(mktemp -d "${TMPDIR:-/tmp}/kivb-pg.XXXXXXXXXX")
        data=$dir/data
        mkdir -p "$state"
        printf '%s\n' "$dir" >"$state/cluster.new"
        mv -f "$state/cluster.new" "$state/cluster"
    fi
    [ "$(id -u)" -ne 0 ] || chown -h postgres:postgres "$dir"
    check_dir
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Scans from a random place in the range, so that clusters starting at the same moment (several
# checkouts, or the tests' own clusters) rarely try the same port.
pick_port() {
    local i p offset=$((RANDOM % 200))
    for i in $(seq 0 199); do
        p=$((55432 + (offset + i) % 200))
        port_in_use "$p" || { echo "$p"; return; }
    done
    fail "no free port"
}

password_of() { awk -F: -v role="$1" '$4 == role { print $5 }' "$dir/pgpass"; }

new_password() { od -An -tx1 -N20 /dev/urandom | tr -d ' \n'; }

psql_run() {
    PGPASSFILE=$dir/pgpass "$bindir/psql" -X -q -w -v ON_ERROR_STOP=1 -h 127.0.0.1 \
        -p "$(cat "$dir/port")" -U postgres "$@"
}

init_cluster() {
    local role
    for role in postgres "${login_roles[@]}"; do
        echo "127.0.0.1:*:*:$role:$(new_password)"
    done | write_private "$dir/pgpass"
    password_of postgres | write_private "$dir/initdb.pw"
    as_owner "$bindir/initdb" -D "$data" -U postgres --encoding=UTF8 --locale=C.UTF-8 \
        --auth=scram-sha-256 --pwfile="$dir/initdb.pw" 2>&1 | write_private "$dir/initdb.log" ||
        { as_owner rm -f "$dir/initdb.pw"; cat "$dir/initdb.log" >&2; exit 1; }
    as_owner rm -f "$dir/initdb.pw"
    echo "host all all 127.0.0.1/32 scram-sha-256" | write_private "$data/pg_hba.conf"
    pick_port | write_private "$dir/port"
}

# Creates the login roles that are missing and gives each its password from the password file.
ensure_roles() {
    local role sql=
    for role in "${login_roles[@]}"; do
        sql+="select format('create role %I login', '$role')
              where not exists (select from pg_roles where rolname = '$role') \\gexec
              alter role $role with login nosuperuser nocreatedb nocreaterole
                  password '$(password_of "$role")';
"
    done
    psql_run -d postgres <<<"$sql"
}

start() {
    prepare_dir
    [ -f "$data/PG_VERSION" ] || init_cluster
    local port
    port=$(cat "$dir/port")
    if ! as_owner "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; then
        # A free port can be taken between the check and the server's bind: then another one.
        local attempt
        for attempt in 1 2 3 4 5; do
            if port_in_use "$port"; then
                pick_port | write_private "$dir/port"
                port=$(cat "$dir/port")
            fi
            as_owner "$bindir/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
                -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories='' -c fsync=off -c max_connections=200" \
                start >/dev/null && break
            if [ "$attempt" -lt 5 ] && tail -n 5 "$dir/server.log" | grep -q "could not bind"; then
                pick_port | write_private "$dir/port"
                port=$(cat "$dir/port")
                continue
            fi
            tail -n 20 "$dir/server.log" >&2
            exit 1
        done
    fi
    if ! psql_run -d postgres -tAc "select 1 from pg_database where datname='$database'" | grep -q 1; then
        psql_run -d postgres -c "create database $database"
    fi
    ensure_roles
}

stop() {
    locate
    [ -n "$dir" ] && exists || return 0
    check_dir
    [ -f "$data/PG_VERSION" ] || return 0
    as_owner "$bindir/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

env_text() {
    locate
    [ -n "$dir" ] && exists || fail "no cluster yet: run 'scripts/pg.sh start' first"
    check_dir
    local port base
    port=$(cat "$dir/port")
    base="host=127.0.0.1 port=$port"
    echo "KIV_TEST_PG='$base dbname=$database user=postgres passfile=$dir/pgpass'"
    echo "KIV_TEST_PG_LOGIN='$base dbname=$database user=kiv_login password=$(password_of kiv_login)'"
    echo "KIV_DEMO_PG='$base dbname=kivb_demo user=kiv_demo passfile=$dir/pgpass'"
    echo "KIV_DEMO_CONN='Protocol=postgresql-8;HostName=127.0.0.1;Port=$port;Database=kivb_demo;User=kiv_demo'"
    echo "PGPASSFILE='$dir/pgpass'"
    echo "export KIV_TEST_PG KIV_TEST_PG_LOGIN KIV_DEMO_PG KIV_DEMO_CONN PGPASSFILE"
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    env) env_text ;;
    *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
