#!/usr/bin/env bash
# The records server's load run, once with SQLite and once with PostgreSQL (a private
# cluster with fsync on, as a real one): 200 paired tablets each send 20 sessions with their
# answers at once, and every record is read back to check it is stored exactly once.
# Results go to build-bench/results/server_load_{sqlite,postgresql}.json. Only 127.0.0.1.
#   bench/server_load.sh            (TABLETS=200 SESSIONS=20 ANSWERS=10 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-bench
results=$build/results
server=$build/server/byeorisom-server
password=load-run-admin-password

# One run against the database at $2, named $1.
one_run() {
  local name=$1 database=$2 work port pid
  work=$(mktemp -d)
  echo "$password" | "$server" add-caregiver admin --admin --database "$database" >/dev/null
  "$server" serve --listen 127.0.0.1:0 --database "$database" --web "$root/web" \
    >"$work/out" 2>"$work/log" &
  pid=$!
  for _ in $(seq 200); do
    port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/out" 2>/dev/null | cut -d: -f2 || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  "$build/bench/server_load" --port "$port" --admin-password "$password" \
    --tablets "${TABLETS:-200}" --sessions "${SESSIONS:-20}" --answers "${ANSWERS:-10}" \
    >"$results/server_load_$name.json" || status=$?
  kill "$pid"
  wait "$pid" || true
  rm -rf "$work"
  echo "== $name (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  cat "$results/server_load_$name.json"
  return "${status:-0}"
}

if [ "${1:-}" = --postgres-run ]; then
  one_run postgresql "$BYEORISOM_TEST_POSTGRES_URL"
  exit
fi

scripts/install_deps.sh bench server
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBYEORISOM_BENCH=ON \
  -DBYEORISOM_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target byeorisom-server server_load
mkdir -p "$results"

sqlite_dir=$(mktemp -d)
trap 'rm -rf "$sqlite_dir"' EXIT
one_run sqlite "sqlite:$sqlite_dir/load.sqlite3"
BYEORISOM_TEST_PG_FSYNC=on tests/server/with_postgres.sh "$0" --postgres-run
