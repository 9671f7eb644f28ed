#!/usr/bin/env bash
# The serving figures, each beside its reference, in one run: wrk on a static file, the
# health answer and records batches at 1, 16, 64 and 256 connections, kept alive and not,
# against the records server on SQLite and on PostgreSQL and against nginx serving the
# same web folder; one SQLite writer alone and fio's fsync rate on the same disk;
# Lighthouse's mobile run of the game page through the records server and through nginx
# with compression; the desktop question screen's CPU beside a bare SDL loop.
#   bench/serving_bench.sh [--before BUILD_DIR] [--quick]
#   BENCH_WAIT_LOAD=1.0 bench/serving_bench.sh   (first waits for a quieter machine)
# BUILD_DIR: a build folder of other code (byeorisom and server/byeorisom-server in it),
# measured in the same run as "before". Raw results: build-bench/results/serving/; the
# table in bench/README.md is rewritten. Only 127.0.0.1. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-bench
results=$build/results/serving
# A throwaway admin of throwaway databases, new for every run.
password=$(python3 -c 'import secrets; print(secrets.token_urlsafe(18))')
export password

before= quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=$(cd "$2" && pwd); shift 2 ;;
    --quick) quick=1; shift ;;
    --postgres-run) postgres_run=1; shift ;;
    *) echo "usage: $0 [--before BUILD_DIR] [--quick]" >&2; exit 2 ;;
  esac
done
if [ "$quick" = 1 ]; then seconds=2 idle_seconds=5 idle_rounds=1 lighthouse_runs=1 start_loads=3
else seconds=5 idle_seconds=15 idle_rounds=3 lighthouse_runs=5 start_loads=9; fi
export seconds

connections=(1 16 64 256)

# wrk_once NAME MODE CONNECTIONS URL [WRK ARGS...]: one load; a JSON line into wrk.jsonl.
wrk_once() {
  local name=$1 mode=$2 c=$3 url=$4 threads line
  shift 4
  threads=$((c < 2 ? 1 : 2))
  local close=()
  [ "$mode" = close ] && close=(-H "Connection: close")
  line=$(wrk -t"$threads" -c"$c" -d"${seconds}s" --timeout 10s "${close[@]}" "$@" "$url" |
    grep '^{"rps"' || echo '{"rps": 0}')
  echo "{\"name\": \"$name\", \"mode\": \"$mode\", \"connections\": $c, \"result\": $line}" \
    >>"$results/wrk.jsonl"
}

# wrk_run NAME URL [WRK ARGS...]: one load, kept alive and with a new connection per
# request, at every number of connections.
wrk_run() {
  local name=$1 url=$2 mode c
  shift 2
  for mode in keepalive close; do
    for c in "${connections[@]}"; do
      wrk_once "$name" "$mode" "$c" "$url" "$@"
    done
  done
}

# start_server SERVER DATABASE: the records server on DATABASE with one paired tablet;
# sets server_pid, port, player and token.
start_server() {
  local server=$1 database=$2 out
  out=$(mktemp)
  echo "$password" | "$server" add-caregiver admin --admin --database "$database" >/dev/null
  "$server" serve --listen 127.0.0.1:0 --database "$database" --web "$root/web" \
    >"$out" 2>/dev/null &
  server_pid=$!
  port=
  for _ in $(seq 200); do
    port=$(grep -o '127\.0\.0\.1:[0-9]*' "$out" 2>/dev/null | head -n 1 | cut -d: -f2 || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  rm -f "$out"
  read -r player token < <(python3 bench/bench_tablet.py "$port" "$password")
}

# records_loads DATABASE_NAME AFTER_DATABASE [BEFORE_DATABASE]: records batches against
# this build's server and, when given, the before build's, in turn at each load, so both
# see the same machine; then, for this build alone, the static file and the health answer.
records_loads() {
  local name=$1 mode c
  start_server "$build/server/byeorisom-server" "$2"
  local after_pid=$server_pid after_port=$port after_player=$player after_token=$token
  local before_pid= before_port= before_player= before_token=
  if [ -n "${3:-}" ]; then
    start_server "$before/server/byeorisom-server" "$3"
    before_pid=$server_pid before_port=$port before_player=$player before_token=$token
  fi
  echo "== $name: records"
  for mode in keepalive close; do
    for c in "${connections[@]}"; do
      BENCH_PLAYER=$after_player BENCH_TOKEN=$after_token BENCH_RUN=$RANDOM wrk_once \
        "after $name records" "$mode" "$c" "http://127.0.0.1:$after_port/api/v1/records" \
        -s bench/wrk_records.lua
      if [ -n "$before_pid" ]; then
        BENCH_PLAYER=$before_player BENCH_TOKEN=$before_token BENCH_RUN=$RANDOM wrk_once \
          "before $name records" "$mode" "$c" "http://127.0.0.1:$before_port/api/v1/records" \
          -s bench/wrk_records.lua
      fi
    done
  done
  if [ "$name" = SQLite ]; then
    echo "== static file and health"
    wrk_run "server static" "http://127.0.0.1:$after_port/host.css" -s bench/wrk_report.lua
    wrk_run "server health" "http://127.0.0.1:$after_port/api/v1/health" -s bench/wrk_report.lua
  fi
  kill "$after_pid" $before_pid
  wait "$after_pid" $before_pid || true
}

# The PostgreSQL half, run inside tests/server/with_postgres.sh (fsync on, as a real one).
# Each build has a database of its own in the one cluster.
if [ "${postgres_run:-0}" = 1 ]; then
  url=$BYEORISOM_TEST_POSTGRES_URL
  psql "$url" -q -c 'CREATE DATABASE bench_after' -c 'CREATE DATABASE bench_before'
  records_loads PostgreSQL "${url%/*}/bench_after" ${before:+"${url%/*}/bench_before"}
  exit
fi

scripts/install_deps.sh bench server browser-test test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBYEORISOM_BENCH=ON \
  -DBYEORISOM_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target byeorisom byeorisom-server bare_loop present_counter
[ -f web/byeorisom.wasm ] || scripts/build_web.sh
rm -rf "$results"
mkdir -p "$results"
disk=$(mktemp -d "$build/disk.XXXXXX")
nginx_dir=$(mktemp -d)
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$disk" "$nginx_dir"
}
trap cleanup EXIT
cat >"$results/machine.json" <<EOF2
{"cpu": "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')",
 "cores": $(nproc), "load_before": "$(cut -d ' ' -f 1-3 /proc/loadavg)",
 "commit": "$(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ' with uncommitted changes')",
 "before": "${before:+$(basename "$before")}",
 "date": "$(date -u '+%Y-%m-%d %H:%M UTC')", "seconds": $seconds}
EOF2

echo "== the disk: fio's fsync rate and one SQLite writer alone"
if [ -n "${BENCH_WAIT_LOAD:-}" ]; then  # first waits (up to 30 min) for a quieter machine
  for _ in $(seq 180); do
    awk -v load="$(cut -d ' ' -f 1 /proc/loadavg)" -v limit="$BENCH_WAIT_LOAD" \
      'BEGIN { exit !(load < limit) }' && break
    sleep 10
  done
fi
fio --name=fsync --directory="$disk" --rw=write --bs=4k --size=16m --fsync=1 \
  --runtime="$seconds" --time_based --output-format=json >"$results/fio.json" 2>/dev/null || true
python3 bench/sqlite_writer.py "$disk" "$seconds" >>"$results/sqlite_writer.jsonl"
rm -f "$disk"/writer.sqlite3*

echo "== nginx on the same web folder, with compression"
nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$nginx_dir/nginx.conf" <<EOF2
worker_processes 2;
pid $nginx_dir/nginx.pid;
error_log $nginx_dir/error.log;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path $nginx_dir/body;
  gzip on;
  gzip_static on;
  gzip_types text/css application/javascript text/javascript application/json application/wasm
             image/svg+xml application/manifest+json;
  server {
    listen 127.0.0.1:$nginx_port;
    root $root/web;
  }
}
EOF2
nginx -c "$nginx_dir/nginx.conf" -p "$nginx_dir" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nginx_port/host.css" >/dev/null && break; sleep 0.1; done
wrk_run "nginx static" "http://127.0.0.1:$nginx_port/host.css" -s bench/wrk_report.lua

echo "== the records server on SQLite, with one SQLite writer alone before and after"
python3 bench/sqlite_writer.py "$disk" "$seconds" >>"$results/sqlite_writer.jsonl"
rm -f "$disk"/writer.sqlite3*
records_loads SQLite "sqlite:$disk/after.sqlite3" ${before:+"sqlite:$disk/before.sqlite3"}
python3 bench/sqlite_writer.py "$disk" "$seconds" >>"$results/sqlite_writer.jsonl"
rm -f "$disk"/writer.sqlite3*
echo "== the records server on PostgreSQL"
postgres_args=(--postgres-run)
[ -n "$before" ] && postgres_args+=(--before "$before")
[ "$quick" = 1 ] && postgres_args+=(--quick)
BYEORISOM_TEST_PG_FSYNC=on tests/server/with_postgres.sh "$0" "${postgres_args[@]}"

echo "== Lighthouse, mobile, on the game page"
lighthouse_flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking --disable-component-update --disable-sync"
[ "$(id -u)" = 0 ] && lighthouse_flags="$lighthouse_flags --no-sandbox"
lighthouse() {  # lighthouse NAME URL RUN
  bench/lighthouse/node_modules/.bin/lighthouse "$2" --quiet --only-categories=performance \
    --chrome-path=/usr/bin/chromium --chrome-flags="$lighthouse_flags" --output=json \
    --output-path="$results/lighthouse_$1_$3.json" >/dev/null 2>&1 || true
}
start_server "$build/server/byeorisom-server" "sqlite:$disk/lighthouse.sqlite3"
for run in $(seq "$lighthouse_runs"); do
  lighthouse server "http://127.0.0.1:$port/" "$run"
  lighthouse nginx "http://127.0.0.1:$nginx_port/" "$run"
done
kill "$server_pid"
wait "$server_pid" || true

echo "== a first visit, 32 tablets at once and the slowed start, through the server and nginx"
# A fresh server, so its memory before the tablets is that of a server that has just started.
start_server "$build/server/byeorisom-server" "sqlite:$disk/tablets.sqlite3"
node bench/browser_bench.mjs --serve "server=http://127.0.0.1:$port/,nginx=http://127.0.0.1:$nginx_port/" \
  --pid "server=$server_pid" --tablets 32 --loads "$start_loads" >"$results/browser_serve.json" ||
  rm -f "$results/browser_serve.json"
kill "$server_pid"
wait "$server_pid" || true

echo "== the desktop question screen beside a bare SDL loop"
bench/desktop_idle.sh "$build/byeorisom" "$build/bench/bare_loop" \
  "$build/bench/libpresent_counter.so" "$idle_seconds" "$idle_rounds" \
  ${before:+"$before/byeorisom"} >"$results/desktop_idle.json"

sed -i "s|\"load_before\"|\"load_after\": \"$(cut -d ' ' -f 1-3 /proc/loadavg)\", \"load_before\"|" \
  "$results/machine.json"
python3 bench/serving_report.py "$results" bench/README.md
echo "Figures written to bench/README.md (raw results in $results)"
