#!/usr/bin/env bash
# Endings from outside in the middle of a level, with two answers given: the hangup, stop
# and interrupt signals, and then the X display going away. Each must leave exactly one
# `stopped` record holding its answers, beside the answer rows of that session.
set -euo pipefail

game=${1:?usage: ending_tests.sh PATH_TO_BYEORISOM}
build_dir=$(cd "$(dirname "$game")" && pwd)
close_tool=$build_dir/tests/x_close_window
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
source "$here/../faults/fault_setup.sh"

answer_name=vantel_55_medication_prospective_answers.csv

# Starts the layout's game and leaves it on the third question of level 1. A shell starts
# a background program with interrupts ignored; the game is started as from a terminal.
play_two_answers() {
  printf '#!/bin/sh\nexec env --default-signal=INT "%s"\n' "$layout_game" >"$layout_game.sh"
  chmod +x "$layout_game.sh"
  start_game "$layout_game.sh"
  wait_for is 5 5 "$background"
  press space
  on_study
  press space
  on_question
  answer
  answer
}

# one_stopped_session FOLDER: the session file holds its header and one stopped record
# with two answers, and the answer file two rows of that session, and nothing more.
one_stopped_session() {
  local sessions=$1/$session_name answers=$1/$answer_name started
  [ -f "$sessions" ] && [ -f "$answers" ] || return 1
  [ "$(wc -l <"$sessions")" = 2 ] || return 1
  [ "$(tail -n 1 "$sessions" | tr -d '\r' | awk -F, '$2 == "stopped" && $8 + $9 == 2 {print "ok"}')" = ok ] || return 1
  started=$(tail -n 1 "$sessions" | cut -d, -f3)
  [ "$(wc -l <"$answers")" = 3 ] || return 1
  [ "$(tail -n +2 "$answers" | cut -d, -f1 | sort -u)" = "$started" ]
}

for signal in HUP TERM INT; do
  make_layout "signal_$signal"
  play_two_answers
  kill -s "$signal" "$game_pid"
  wait_exit 5 || kill -s KILL "$game_pid"
  check "SIG$signal mid-level: the game exits 0" test "$status" = 0
  check "SIG$signal mid-level: one stopped record with its two answers" \
    one_stopped_session "$layout_data/session_logs"
  check "SIG$signal mid-level: nothing on standard error" test ! -s "$work/err.txt"
done

# Last: the display is gone for good afterwards.
make_layout lost_display
play_two_answers
kill "$xvfb_pid"
wait_exit 10 || kill -s KILL "$game_pid"
check "lost display mid-level: the game exits 1" test "$status" = 1
check "lost display mid-level: one stopped record with its two answers" \
  one_stopped_session "$layout_data/session_logs"
check "lost display mid-level: one line on standard error says why" \
  test "$(cat "$work/err.txt")" = "벼리솜을 계속할 수 없습니다: 화면(X 디스플레이)과의 연결이 끊어졌습니다"

finish_checks "ending tests"
