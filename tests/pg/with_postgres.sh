#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own: a new cluster made
# by initdb in a temporary directory, listening only on a Unix socket in
# that directory (no TCP port, so runs at the same time never meet), run as
# `nobody` when started by root (initdb refuses root). The command gets
# PPTB_TEST_PG_HOST (the socket's directory) and PPTB_TEST_PG_USER (the
# superuser, who may connect without a password). Role `station` must give
# its password (scram-sha-256), as a station's role does. The server is
# stopped and its directory removed however the command ends.
#
#   tests/pg/with_postgres.sh COMMAND [ARG...]
#
# Exit code: the command's; 77 when PostgreSQL is not installed or does not
# start.
set -u

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
    echo "with_postgres: PostgreSQL is not installed (tools/setup.sh installs it)" >&2
    exit 77
fi

work=$(mktemp -d /tmp/pptb-pg-XXXXXX)
as_server=()
if [[ $(id -u) -eq 0 ]]; then
    chown nobody "$work"
    as_server=(runuser -u nobody --)
fi
stop() {
    if [[ -f "$work/data/postmaster.pid" ]]; then
        "${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

if ! "${as_server[@]}" "$bin/initdb" -D "$work/data" -U pptb --auth=trust -E UTF8 --locale=C.UTF-8 \
        >"$work/initdb.log" 2>&1; then
    echo "with_postgres: initdb failed:" >&2
    cat "$work/initdb.log" >&2
    exit 77
fi
printf 'local all station scram-sha-256\nlocal all all trust\n' >"$work/hba"
"${as_server[@]}" cp "$work/hba" "$work/data/pg_hba.conf"
if ! "${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$work' -c fsync=off" start >/dev/null 2>&1; then
    echo "with_postgres: the server did not start:" >&2
    cat "$work/server.log" >&2
    exit 77
fi

export PPTB_TEST_PG_HOST="$work" PPTB_TEST_PG_USER=pptb
"$@"
