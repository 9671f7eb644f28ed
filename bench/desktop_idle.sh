#!/usr/bin/env bash
# The desktop game's whole-process CPU on an idle question screen beside a bare SDL loop
# that clears and presents the same 1440 x 900 window at 60 frames a second, in one run on
# one virtual X display, alternating A B A B. Prints one JSON object: per round each
# program's CPU share, frames stepped a second (fps) and frames presented a second.
#   bench/desktop_idle.sh GAME BARE_LOOP PRESENT_COUNTER.so [SECONDS [ROUNDS [BEFORE_GAME]]]
# BEFORE_GAME, when given, is measured in the same rounds (another build of the game).
set -euo pipefail
game=$1 bare=$2 counter=$3 seconds=${4:-15} rounds=${5:-3} before=${6:-}

work=$(mktemp -d)
display=:$((700 + RANDOM % 200))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
for _ in $(seq 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# CPU time of every thread of the process, in ns (the scheduler's own accounting).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'; }
now_ns() { date +%s%N; }

# One measured window of the running process $pid: the share of one core it used.
window_share() {
  local cpu0 t0 cpu1 t1
  cpu0=$(cpu_ns "$pid") t0=$(now_ns)
  sleep "$seconds"
  cpu1=$(cpu_ns "$pid") t1=$(now_ns)
  awk -v c="$((cpu1 - cpu0))" -v t="$((t1 - t0))" 'BEGIN { printf "%.3f", 100 * c / t }'
}

wait_window() {
  local window=
  for _ in $(seq 300); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# One measured window of the running process $pid: its CPU share, the frames it stepped a
# second and how many of them it presented a second.
measured() {
  local f0 f1 share
  f0=$(cat "$work/presents")
  share=$(window_share)
  f1=$(cat "$work/presents")
  echo "{\"cpu_percent\": $share, $(echo "$f0 $f1" | awk '{ s = ($6 - $3) / 1e9
    printf "\"fps\": %.2f, \"presents_per_second\": %.2f", ($4 - $1) / s, ($5 - $2) / s }')}"
}

bare_round() {
  rm -f "$work/presents"
  PRESENT_COUNT_FILE=$work/presents LD_PRELOAD=$counter "$bare" "$((seconds + 4))" >/dev/null &
  pid=$!
  wait_window >/dev/null
  sleep 1
  measured
  wait "$pid"
  pid=
}

# The game, as an installed copy with its own data folder, driven to its first question.
game_round() {
  local program=$1 base=$work/game
  rm -rf "$base"
  mkdir -p "$base/bin" "$base/share/byeorisom" "$base/home" "$base/xdg"
  cp "$program" "$base/bin/byeorisom"
  cp -R "$(dirname "$0")/../game/assets" "$base/share/byeorisom/"
  rm -f "$work/presents"
  HOME=$base/home XDG_DATA_HOME=$base/xdg PRESENT_COUNT_FILE=$work/presents \
    LD_PRELOAD=$counter "$base/bin/byeorisom" >/dev/null 2>&1 &
  pid=$!
  local window
  window=$(wait_window)
  sleep 1
  xdotool key --window "$window" space  # the menu: a new game's study screen
  sleep 1
  xdotool key --window "$window" space  # the first question
  sleep 1
  measured
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

echo "{\"seconds\": $seconds, \"load_before\": \"$(cut -d' ' -f1-3 /proc/loadavg)\", \"rounds\": ["
for r in $(seq "$rounds"); do
  [ "$r" -gt 1 ] && echo ","
  printf '{"bare": %s, "game": %s' "$(bare_round)" "$(game_round "$game")"
  [ -n "$before" ] && printf ', "game_before": %s' "$(game_round "$before")"
  printf '}'
done
echo "], \"load_after\": \"$(cut -d' ' -f1-3 /proc/loadavg)\"}"
