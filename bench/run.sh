#!/usr/bin/env bash
# Builds the benchmarks in build-bench/, measures every figure of bench/README.md (frame
# costs, start-up, memory, the browser build's size and first state) and writes the
# figures back into the README. Not part of ./test.sh: figures are never asserted.
#   bench/run.sh [--quick]     (--quick: fewer repetitions, for trying the scripts out)
# The browser game is built from the current sources into build-bench-web/ (the same
# settings as scripts/build_web.sh) and served with the host page of web/.
# BENCH_WAIT_LOAD=1.0 waits (up to 30 minutes) for the 1-minute load to drop below 1.0.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-bench
results=$build/results

quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
  esac
done
if [ "$quick" = 1 ]; then
  repetitions=3 min_time=0.05 runs=10 loads=3
else
  repetitions=15 min_time=0.3 runs=40 loads=9
fi

scripts/install_deps.sh bench web browser-test

# ---- build ----
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBYEORISOM_BENCH=ON \
  -DBYEORISOM_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target byeorisom frames_bench memory_bench first_frame_exit
prefix=$(scripts/build_web_deps.sh | tail -n 1)
# emcc's optimiser needs Debian's JavaScript modules.
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} emcmake cmake -S . -B "$root/build-bench-web" \
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBYEORISOM_TESTS=OFF >/dev/null
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} cmake --build "$root/build-bench-web" -j2

# ---- a quiet machine ----
load1() { cut -d ' ' -f 1 /proc/loadavg; }
if [ -n "${BENCH_WAIT_LOAD:-}" ]; then
  for _ in $(seq 180); do
    awk -v load="$(load1)" -v limit="$BENCH_WAIT_LOAD" 'BEGIN { exit !(load < limit) }' && break
    sleep 10
  done
fi
# One core for every timed program, where the machine has a second one to spare.
pin=()
if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -gt 1 ]; then
  pin=(taskset -c 1)
fi

rm -rf "$results"
mkdir -p "$results"
cat >"$results/machine.json" <<EOF
{"cpu": "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')",
 "cores": $(nproc), "pinned": "${pin[*]:-none}",
 "load_before": "$(cut -d ' ' -f 1-3 /proc/loadavg)",
 "commit": "$(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' with uncommitted changes')",
 "date": "$(date -u '+%Y-%m-%d %H:%M UTC')",
 "repetitions": $repetitions, "startup_runs": $runs, "browser_loads": $loads}
EOF

# A bare X server for the figures that differ from the dummy driver's.
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
x_display=
if command -v Xvfb >/dev/null 2>&1; then
  x_display=:$((600 + RANDOM % 300))
  Xvfb "$x_display" -screen 0 1920x1080x24 -nolisten tcp >"$results/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    DISPLAY=$x_display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

frames() {  # frames OUTPUT [ENV...]: every screen's frame cost, medians of the repetitions
  local output=$1
  shift
  env "$@" "${pin[@]}" "$build/bench/frames_bench" \
    --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true --benchmark_out="$output" \
    --benchmark_out_format=json
}

startup() {  # startup OUTPUT [ENV...]: the real game from exec to its first presented frame
  local output=$1
  shift
  env "$@" LD_PRELOAD="$build/bench/libfirst_frame_exit.so" "${pin[@]}" \
    hyperfine --shell=none --warmup 3 --runs "$runs" --export-json "$output" \
    "$build/byeorisom"
}

echo "== frame costs (dummy video driver)"
frames "$results/frames_dummy.json" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
echo "== frame costs with no system Korean font (the game falls back to its built-in font)"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$results/no-fonts.conf"
frames "$results/frames_builtin_font.json" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  FONTCONFIG_FILE="$results/no-fonts.conf"
echo "== start-up to the first presented frame"
startup "$results/startup_dummy.json" SDL_VIDEODRIVER=dummy
echo "== memory after a whole game"
"${pin[@]}" env SDL_VIDEODRIVER=dummy "$build/bench/memory_bench" >"$results/memory_dummy.json"
if [ -n "$x_display" ]; then
  echo "== the same on an X server ($x_display)"
  frames "$results/frames_x11.json" DISPLAY="$x_display" SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=dummy
  startup "$results/startup_x11.json" DISPLAY="$x_display" SDL_VIDEODRIVER=x11
  "${pin[@]}" env DISPLAY="$x_display" SDL_VIDEODRIVER=x11 "$build/bench/memory_bench" \
    >"$results/memory_x11.json"
fi
echo "== browser build"
node bench/browser_bench.mjs --loads "$loads" --game "$root/build-bench-web" \
  >"$results/browser.json"

sed -i "s|\"load_before\"|\"load_after\": \"$(cut -d ' ' -f 1-3 /proc/loadavg)\", \"load_before\"|" \
  "$results/machine.json"
python3 bench/report.py "$results" bench/README.md
echo "Figures written to bench/README.md (raw results in $results)"
