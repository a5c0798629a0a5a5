#!/usr/bin/env bash
# scripts/pg.sh on a shared machine: its folder cannot be planted or borrowed, and no role logs in
# without its password. Runs a cluster of its own from a copy of the script in a scratch checkout.
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
# The server's user (postgres, when this runs as root) must reach its folder below.
chmod 711 "$work"
checkout=$work/checkout
mkdir -p "$checkout/scripts" "$work/home"
cp "$repo/scripts/pg.sh" "$checkout/scripts/"

pg() { TMPDIR=$work bash "$checkout/scripts/pg.sh" "$@"; }
cleanup() {
    pg stop >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
    local name=$1
    shift
    if "$@"; then
        echo "ok   $name"
    else
        echo "FAIL $name"
        failures=$((failures + 1))
    fi
}

if [ "$(id -u)" -eq 0 ]; then owner=postgres; else owner=$(id -un); fi

cluster() { cat "$checkout/.pg/cluster"; }
port() { cat "$(cluster)/port"; }

# psql without any password source but the ones given; never prompts.
login() {
    local role=$1
    shift
    env -u PGPASSFILE -u PGPASSWORD HOME="$work/home" "$@" \
        psql -X -w -At "host=127.0.0.1 port=$(port) dbname=postgres user=$role" \
        -c "select current_user" 2>&1
}

# A folder's look and contents, to show that a refused run changed nothing there.
snapshot() { stat -c '%n %a %U %G %s %Y' "$1" "$1"/*; }

# Every command must refuse with the given reason and leave the target as it was.
refuses_all() {
    local reason=$1 target=$2 before out command
    shift 2
    before=$(snapshot "$target")
    for command in start stop env; do
        if out=$(env "$@" TMPDIR="$work" bash "$checkout/scripts/pg.sh" $command 2>&1); then
            echo "  '$command' was not refused: $out"
            return 1
        fi
        [[ $out == *"$reason"* ]] || { echo "  '$command' said: $out"; return 1; }
    done
    [ "$(snapshot "$target")" = "$before" ] || { echo "  $target changed"; return 1; }
}

fresh_start_makes_private_folders() {
    pg start || return 1
    local dir
    dir=$(cluster)
    [ -d "$dir" ] && [ ! -L "$dir" ] &&
        [ "$(stat -c '%a %U' "$dir")" = "700 $owner" ] &&
        [ "$(stat -c '%a %U' "$dir/pgpass")" = "600 $owner" ] &&
        ! grep -v '^#' "$dir/data/pg_hba.conf" | grep -qw trust
}

every_role_needs_its_password() {
    local role out ok=0
    for role in postgres kiv_login kiv_demo; do
        out=$(login $role PGPASSFILE="$work/none")
        [[ $out == *"no password supplied"* ]] || { echo "  $role without password: $out"; ok=1; }
        out=$(login $role PGPASSWORD=not-the-password)
        [[ $out == *"password authentication failed"* ]] || { echo "  $role wrong: $out"; ok=1; }
        out=$(login $role PGPASSFILE="$(cluster)/pgpass")
        [ "$out" = "$role" ] || { echo "  $role with its password: $out"; ok=1; }
    done
    return $ok
}

the_suites_server_needs_a_password_too() {
    [ -n "${KIV_TEST_PG:-}" ] || { echo "  KIV_TEST_PG is not set"; return 1; }
    local suite_port out
    suite_port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$KIV_TEST_PG")
    out=$(env -u PGPASSFILE -u PGPASSWORD HOME="$work/home" psql -X -w -At \
        "host=127.0.0.1 port=$suite_port dbname=postgres user=postgres" -c "select 1" 2>&1)
    [[ $out == *"no password supplied"* ]] || { echo "  $out"; return 1; }
}

loopback_only_without_socket() {
    local out
    out=$(env -u PGPASSWORD PGPASSFILE="$(cluster)/pgpass" psql -X -w -At \
        "host=127.0.0.1 port=$(port) dbname=postgres user=postgres" \
        -c "select current_setting('listen_addresses') || '|' || current_setting('unix_socket_directories')")
    [ "$out" = "127.0.0.1|" ] || { echo "  $out"; return 1; }
}

a_second_start_keeps_folder_and_passwords() {
    local dir sum
    dir=$(cluster)
    sum=$(md5sum <"$dir/pgpass")
    pg stop && pg start || return 1
    [ "$(cluster)" = "$dir" ] && [ "$(md5sum <"$dir/pgpass")" = "$sum" ] &&
        [ "$(login kiv_demo PGPASSFILE="$dir/pgpass")" = kiv_demo ]
}

a_link_at_the_remembered_folder_is_refused() {
    local dir ok=0
    dir=$(cluster)
    pg stop || return 1
    mkdir -p "$work/target" && echo keep >"$work/target/file"
    mv "$dir" "$dir.real" && ln -s "$work/target" "$dir"
    refuses_all "symbolic link" "$work/target" || ok=1
    rm "$dir" && mv "$dir.real" "$dir"
    return $ok
}

a_link_given_as_the_folder_is_refused() {
    mkdir -p "$work/target" && echo keep >"$work/target/file"
    ln -sfn "$work/target" "$work/link"
    ln -sfn "$work/nowhere" "$work/dangling"
    refuses_all "symbolic link" "$work/target" KIV_PG_DIR="$work/link" &&
        refuses_all "symbolic link" "$work/target" KIV_PG_DIR="$work/dangling" &&
        [ ! -e "$work/nowhere" ]
}

a_borrowed_or_open_folder_is_refused() {
    local foreign=/usr
    mkdir -m 755 "$work/open" && echo keep >"$work/open/file"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres "$work/open"
        foreign=$work/foreign
        mkdir -m 700 "$foreign" && echo keep >"$foreign/file" && chown -R nobody "$foreign"
    fi
    refuses_all "open to other users" "$work/open" KIV_PG_DIR="$work/open" &&
        refuses_all "belongs to another user" "$foreign" KIV_PG_DIR="$foreign"
}

a_vanished_folder_is_made_anew_elsewhere() {
    local dir
    dir=$(cluster)
    pg stop && rm -rf "$dir" && pg start || return 1
    [ "$(cluster)" != "$dir" ] && [ ! -e "$dir" ] &&
        [ "$(login postgres PGPASSFILE="$(cluster)/pgpass")" = postgres ]
}

check "a fresh start makes owner-only folders" fresh_start_makes_private_folders
check "every role needs its password" every_role_needs_its_password
check "the suite's server needs a password too" the_suites_server_needs_a_password_too
check "loopback only, without a Unix socket" loopback_only_without_socket
check "a second start keeps the folder and passwords" a_second_start_keeps_folder_and_passwords
check "a link at the remembered folder is refused" a_link_at_the_remembered_folder_is_refused
check "a link given as the folder is refused" a_link_given_as_the_folder_is_refused
check "a borrowed or open folder is refused" a_borrowed_or_open_folder_is_refused
check "a vanished folder is made anew elsewhere" a_vanished_folder_is_made_anew_elsewhere
[ $failures -eq 0 ]
