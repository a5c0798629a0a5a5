#!/usr/bin/env bash
# scripts/demo-db.sh: a load replaces the demo database only when every file loaded, two loads give
# the same database, and a server that does not start is reported. Loads under names of its own.
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
name=kivb_demo_check_$$
eval "$(bash "$repo/scripts/pg.sh" env)"
export PGOPTIONS='-c client_min_messages=warning'

sql() { psql -X -q -w -At "$KIV_TEST_PG dbname=postgres" -c "$1"; }
load() { KIV_DEMO_DB=$name KIV_DEMO_DIR=$1 bash "$repo/scripts/demo-db.sh"; }
# The dump without its random "\restrict" keys.
# Lines sorted: a table's rows come in the order they lie on disk, which an autovacuum run during
# the load may change (the same rows are the same database).
dump() { pg_dump -w "$KIV_TEST_PG dbname=$name" | grep -v '^\\\(un\)\?restrict ' | LC_ALL=C sort; }
cleanup() {
    sql "update pg_database set datistemplate = false where datname like '${name}%'"
    for db in $(sql "select datname from pg_database where datname like '${name}%'"); do
        sql "drop database $db with (force)"
    done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
    local title=$1
    shift
    if "$@"; then
        echo "ok   $title"
    else
        echo "FAIL $title"
        failures=$((failures + 1))
    fi
}

# The demo's files with a statement that fails at a known line of the second one.
mkdir -p "$work/good" "$work/broken"
cp "$repo"/demo/*.sql "$work/good/"
cp "$repo"/demo/*.sql "$work/broken/"
second=$(basename "$(ls "$work/broken"/*.sql | sed -n 2p)")
echo "select no_such_function();" >>"$work/broken/$second"
bad_line=$(wc -l <"$work/broken/$second")

databases() { sql "select string_agg(datname, ',' order by datname) from pg_database where datname like '${name}%'"; }

a_broken_file_stops_the_load_and_leaves_nothing() {
    local out
    if out=$(load "$work/broken" 2>&1); then
        echo "  the broken load succeeded"
        return 1
    fi
    [[ $out == *"$second:$bad_line:"*"no_such_function"* ]] || { echo "  said: $out"; return 1; }
    [ -z "$(databases)" ] || { echo "  left: $(databases)"; return 1; }
}

a_good_load_prints_nothing_and_makes_the_template() {
    local out
    out=$(load "$work/good" 2>&1) || { echo "  $out"; return 1; }
    [ -z "$out" ] || { echo "  printed: $out"; return 1; }
    [ "$(databases)" = "$name,${name}_tpl" ] || { echo "  made: $(databases)"; return 1; }
    [ "$(sql "select datistemplate, datallowconn from pg_database where datname = '${name}_tpl'")" = "t|f" ]
}

a_broken_load_keeps_the_loaded_database() {
    local before oid
    before=$(dump)
    oid=$(sql "select oid from pg_database where datname = '$name'")
    load "$work/broken" >/dev/null 2>&1 && { echo "  the broken load succeeded"; return 1; }
    [ "$(sql "select oid from pg_database where datname = '$name'")" = "$oid" ] &&
        [ "$(dump)" = "$before" ] && [ "$(databases)" = "$name,${name}_tpl" ]
}

loading_twice_gives_the_same_database() {
    local before oid
    before=$(dump)
    oid=$(sql "select oid from pg_database where datname = '$name'")
    load "$work/good" || return 1
    [ "$(sql "select oid from pg_database where datname = '$name'")" != "$oid" ] ||
        { echo "  not replaced"; return 1; }
    diff <(echo "$before") <(echo "$(dump)") >&2
}

a_server_that_does_not_start_is_reported() {
    local out
    ln -s "$work" "$work/link"
    if out=$(KIV_PG_DIR=$work/link load "$work/good" 2>&1); then
        echo "  the load succeeded"
        return 1
    fi
    [[ $out == *"did not start"* ]] || { echo "  said: $out"; return 1; }
}

check "a broken file stops the load and leaves nothing" a_broken_file_stops_the_load_and_leaves_nothing
check "a good load prints nothing and makes the template" a_good_load_prints_nothing_and_makes_the_template
check "a broken load keeps the loaded database" a_broken_load_keeps_the_loaded_database
check "loading twice gives the same database" loading_twice_gives_the_same_database
check "a server that does not start is reported" a_server_that_does_not_start_is_reported
[ $failures -eq 0 ]
