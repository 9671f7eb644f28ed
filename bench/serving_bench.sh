#!/usr/bin/env bash
# The serving figures, each beside its reference, in one run: wrk on a static file, the
# health answer and records batches at 1, 16, 64 and 256 connections, kept alive and not,
# against the records server on SQLite and on PostgreSQL and against nginx serving the
# same web folder; one SQLite writer alone and fio's fsync rate on the same disk;
# Lighthouse's mobile run of the game page through the records server and through nginx
# with compression; the desktop question screen's CPU beside a bare SDL loop.
#   bench/serving_bench.sh [--before BUILD_DIR] [--quick]
# BUILD_DIR: a build folder of other code (byeorisom and server/byeorisom-server in it),
# measured in the same run as "before". Raw results: build-bench/results/serving/; the
# table in bench/README.md is rewritten. Only 127.0.0.1. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-bench
results=$build/results/serving
password=serving-bench-admin-password

before= quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=$(cd "$2" && pwd); shift 2 ;;
    --quick) quick=1; shift ;;
    --postgres-run) postgres_run=1; shift ;;
    *) echo "usage: $0 [--before BUILD_DIR] [--quick]" >&2; exit 2 ;;
  esac
done
if [ "$quick" = 1 ]; then seconds=2 idle_seconds=5 idle_rounds=1 lighthouse_runs=1
else seconds=5 idle_seconds=15 idle_rounds=3 lighthouse_runs=3; fi
export seconds

connections=(1 16 64 256)

# wrk_run NAME URL [WRK ARGS...]: one load, kept alive and with a new connection per
# request, at every number of connections; JSON lines into $results/wrk.jsonl.
wrk_run() {
  local name=$1 url=$2 mode c threads line
  shift 2
  for mode in keepalive close; do
    for c in "${connections[@]}"; do
      threads=$((c < 2 ? 1 : 2))
      local close=()
      [ "$mode" = close ] && close=(-H "Connection: close")
      line=$(wrk -t"$threads" -c"$c" -d"${seconds}s" --timeout 10s "${close[@]}" "$@" "$url" |
        grep '^{"rps"' || echo '{"rps": 0}')
      echo "{\"name\": \"$name\", \"mode\": \"$mode\", \"connections\": $c, \"result\": $line}" \
        >>"$results/wrk.jsonl"
    done
  done
}

# serve_and_load LABEL SERVER DATABASE: the records server on DATABASE under every load.
serve_and_load() {
  local label=$1 server=$2 database=$3 work port pid player token
  work=$(mktemp -d)
  echo "$password" | "$server" add-caregiver admin --admin --database "$database" >/dev/null
  "$server" serve --listen 127.0.0.1:0 --database "$database" --web "$root/web" \
    >"$work/out" 2>"$work/log" &
  pid=$!
  for _ in $(seq 200); do
    port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/out" 2>/dev/null | head -n 1 | cut -d: -f2 || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  read -r player token < <(python3 bench/bench_tablet.py "$port" "$password")
  echo "== $label: records"
  BENCH_PLAYER=$player BENCH_TOKEN=$token BENCH_RUN=$RANDOM \
    wrk_run "$label records" "http://127.0.0.1:$port/api/v1/records" -s bench/wrk_records.lua
  if [ "${label%% *}" = after ] && [ "${database%%:*}" = sqlite ]; then
    echo "== $label: static file and health"
    wrk_run "server static" "http://127.0.0.1:$port/host.css" -s bench/wrk_report.lua
    wrk_run "server health" "http://127.0.0.1:$port/api/v1/health" -s bench/wrk_report.lua
  fi
  kill "$pid"
  wait "$pid" || true
  rm -rf "$work"
}

# The PostgreSQL half, run inside tests/server/with_postgres.sh (fsync on, as a real one).
if [ "${postgres_run:-0}" = 1 ]; then
  serve_and_load "after PostgreSQL" "$build/server/byeorisom-server" "$BYEORISOM_TEST_POSTGRES_URL"
  if [ -n "$before" ]; then
    psql "$BYEORISOM_TEST_POSTGRES_URL" -q -c 'DROP SCHEMA public CASCADE' -c 'CREATE SCHEMA public'
    serve_and_load "before PostgreSQL" "$before/server/byeorisom-server" \
      "$BYEORISOM_TEST_POSTGRES_URL"
  fi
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
fio --name=fsync --directory="$disk" --rw=write --bs=4k --size=16m --fsync=1 \
  --runtime="$seconds" --time_based --output-format=json >"$results/fio.json" 2>/dev/null || true
python3 bench/sqlite_writer.py "$disk" "$seconds" >"$results/sqlite_writer.json"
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

echo "== the records server on SQLite"
serve_and_load "after SQLite" "$build/server/byeorisom-server" "sqlite:$disk/after.sqlite3"
if [ -n "$before" ]; then
  serve_and_load "before SQLite" "$before/server/byeorisom-server" "sqlite:$disk/before.sqlite3"
fi
echo "== the records server on PostgreSQL"
postgres_args=(--postgres-run)
[ -n "$before" ] && postgres_args+=(--before "$before")
[ "$quick" = 1 ] && postgres_args+=(--quick)
BYEORISOM_TEST_PG_FSYNC=on tests/server/with_postgres.sh "$0" "${postgres_args[@]}"

echo "== Lighthouse, mobile, on the game page"
lighthouse_flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking --disable-component-update --disable-sync"
[ "$(id -u)" = 0 ] && lighthouse_flags="$lighthouse_flags --no-sandbox"
lighthouse() {  # lighthouse NAME URL
  for run in $(seq "$lighthouse_runs"); do
    bench/lighthouse/node_modules/.bin/lighthouse "$2" --quiet --only-categories=performance \
      --chrome-path=/usr/bin/chromium --chrome-flags="$lighthouse_flags" --output=json \
      --output-path="$results/lighthouse_$1_$run.json" >/dev/null 2>&1 || true
  done
}
work=$(mktemp -d)
echo "$password" | "$build/server/byeorisom-server" add-caregiver admin --admin \
  --database "sqlite:$disk/lighthouse.sqlite3" >/dev/null
"$build/server/byeorisom-server" serve --listen 127.0.0.1:0 --database "sqlite:$disk/lighthouse.sqlite3" \
  --web "$root/web" >"$work/out" 2>"$work/log" &
server_pid=$!
for _ in $(seq 200); do
  port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/out" 2>/dev/null | head -n 1 | cut -d: -f2 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
lighthouse server "http://127.0.0.1:$port/"
lighthouse nginx "http://127.0.0.1:$nginx_port/"
kill "$server_pid"
wait "$server_pid" || true
rm -rf "$work"

echo "== the desktop question screen beside a bare SDL loop"
bench/desktop_idle.sh "$build/byeorisom" "$build/bench/bare_loop" \
  "$build/bench/libpresent_counter.so" "$idle_seconds" "$idle_rounds" \
  ${before:+"$before/byeorisom"} >"$results/desktop_idle.json"

sed -i "s|\"load_before\"|\"load_after\": \"$(cut -d ' ' -f 1-3 /proc/loadavg)\", \"load_before\"|" \
  "$results/machine.json"
python3 bench/serving_report.py "$results" bench/README.md
echo "Figures written to bench/README.md (raw results in $results)"
