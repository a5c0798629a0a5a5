#!/usr/bin/env bash
# Loads the demo database into the private PostgreSQL (scripts/pg.sh), starting the server when it
# is not running.
#
# The files demo/*.sql are applied in name order, each in one transaction, as the role kiv_demo
# (which then owns every object), into a fresh database. Only when every file loaded does that
# database replace kivb_demo; the template copy kivb_demo_tpl (nobody connects to it) is made from
# it at the same time, for tests that write. Prints nothing on success; at the first error it stops
# with psql's message, which names the file and line, and exits non-zero.
#
# KIV_DEMO_DB and KIV_DEMO_DIR name another database and another folder of SQL files.
set -euo pipefail
shopt -s nullglob

repo=$(cd "$(dirname "$0")/.." && pwd)
target=${KIV_DEMO_DB:-kivb_demo}
sqldir=${KIV_DEMO_DIR:-$repo/demo}

fail() {
    echo "demo-db.sh: $*" >&2
    exit 1
}

[[ $target =~ ^[a-z_][a-z0-9_]{0,40}$ ]] || fail "'$target' is not a plain database name"
files=("$sqldir"/*.sql)
[ ${#files[@]} -gt 0 ] || fail "no SQL files in $sqldir"

bash "$repo/scripts/pg.sh" start || fail "the private PostgreSQL server did not start"
eval "$(bash "$repo/scripts/pg.sh" env)"

# Notices ("... does not exist, skipping") are not news; warnings and errors are.
export PGOPTIONS='-c client_min_messages=warning'
run() { psql -X -q -w -v ON_ERROR_STOP=1 "$@"; }
admin() { run "$KIV_TEST_PG dbname=postgres" "$@"; }

load=${target}_load_$$
template=${target}_tpl
fresh_template=${target}_tpl_new_$$
trap 'admin -c "drop database if exists $load with (force)" \
            -c "drop database if exists $fresh_template" >/dev/null 2>&1 || true' EXIT

admin -c "create database $load owner kiv_demo template template0 encoding 'UTF8'"
for file in "${files[@]}"; do
    run "$KIV_DEMO_PG dbname=$load" --single-transaction -f "$file" ||
        fail "loading stopped at $file; $target is unchanged"
done

admin <<SQL
create database $fresh_template owner kiv_demo template $load;
do \$\$ begin
    if exists (select from pg_database where datname = '$template') then
        alter database $template is_template false;
    end if;
end \$\$;
drop database if exists $template;
alter database $fresh_template rename to $template;
alter database $template is_template true allow_connections false;
drop database if exists $target with (force);
alter database $load rename to $target;
SQL
