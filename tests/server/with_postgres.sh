#!/usr/bin/env bash
# Runs a command beside a private PostgreSQL cluster: made with initdb in a temporary
# folder, listening only on 127.0.0.1 at a free port, stopped and removed when the command
# ends. The command finds it in BYEORISOM_TEST_POSTGRES_URL, and its data folder (whose
# postmaster.pid names the cluster's processes, for a test that pauses them) in
# BYEORISOM_TEST_POSTGRES_DATA.
#   tests/server/with_postgres.sh COMMAND [ARG...]
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with_postgres.sh: PostgreSQL is not installed (scripts/install_deps.sh server)" >&2
  exit 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/byeorisom-pg.XXXXXX")
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# PostgreSQL refuses to run as root (CI runs as root): the cluster then belongs to postgres.
as_owner=()
if [ "$(id -u)" = 0 ]; then
  chown postgres "$dir"
  as_owner=(runuser -u postgres --)
fi

stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

"${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
  --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 2; }
# Tests need no durability: fsync off keeps them quick (the load run turns it on).
fsync=${BYEORISOM_TEST_PG_FSYNC:-off}
"${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=$fsync -c max_connections=200" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 2; }

export BYEORISOM_TEST_POSTGRES_URL="postgresql://postgres@127.0.0.1:$port/postgres"
export BYEORISOM_TEST_POSTGRES_DATA="$dir/data"
status=0
"$@" || status=$?
exit "$status"
