#!/usr/bin/env bash
# Runs a command beside a private PostgreSQL cluster: made with initdb in a temporary
# folder, listening only on 127.0.0.1 at a free port, stopped and removed when the command
# ends. A port taken by someone else between picking it and the cluster's start (other
# tests run alongside) is met by starting again on another one. The command finds it in BYEORISOM_TEST_POSTGRES_URL, and its data folder (whose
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
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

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
# The port is free when picked but not held: another process may bind it before PostgreSQL
# does. Only that failure is worth another port; any other one ends the run.
port=
for attempt in 1 2 3 4 5; do
  port=$(free_port)
  if "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log.$attempt" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=$fsync -c max_connections=200" \
    start >/dev/null; then
    break
  fi
  if [ "$attempt" = 5 ] || ! grep -q 'Address already in use' "$dir/server.log.$attempt"; then
    cat "$dir/server.log.$attempt" >&2
    exit 2
  fi
  echo "with_postgres.sh: port $port was taken before PostgreSQL started; trying another" >&2
  # A failed start leaves no postmaster, but make sure before reusing the data folder.
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
done

export BYEORISOM_TEST_POSTGRES_URL="postgresql://postgres@127.0.0.1:$port/postgres"
export BYEORISOM_TEST_POSTGRES_DATA="$dir/data"
status=0
"$@" || status=$?
exit "$status"
