#!/usr/bin/env bash
# The real game in a real window on a virtual X display, driven as a player would: its
# title, size and background, the banner, closing, resizing, a failing video driver, a
# whole game by Space, a game abandoned with Escape, and 천천히 보기 (--slow-feedback). The
# game runs as an installed copy in the test's own folder, so its session rows land in the
# installed session file the README names there, never in the source tree's.
set -euo pipefail

game=${1:?usage: window_tests.sh PATH_TO_BYEORISOM}
build_dir=$(dirname "$game")
close_tool=$build_dir/tests/x_close_window
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/x_session.sh"
source "$here/../faults/fault_setup.sh"
make_layout window
# The source tree's own data, so the copy draws what the built game draws.
cp -R "$root/game/assets/." "$layout_data/assets/"
game=$layout_game
log=$layout_data/session_logs/vantel_55_medication_prospective_sessions.csv
rows() { records "$log"; }
rows_are() { [ "$(rows)" = "$1" ]; }

# --- window, banner, background, resize, close ---
before=$(rows)
start_game "$game"
check "window titled 벼리솜" test -n "$window" -a "$(xdotool getwindowname "${window:-0}" 2>/dev/null)" = "벼리솜"
check "window is 1440 x 900 on a 1920 x 1080 display" \
  test "$(xdotool getwindowgeometry "${window:-0}" 2>/dev/null | sed -n 's/.*Geometry: //p')" = "1440x900"
check "frame cleared to the background colour" test "$(pixel_at 5 5)" = "248,252,249"
resize_to 700 500
resize_to 1700 1000
check "resizing keeps the game running" kill -0 "$game_pid"
check "background still drawn after resizing" test "$(pixel_at 5 5)" = "248,252,249"
close_game
check "closing the window exits 0" test "$status" = 0
printf '%s\n' "============================================================" "벼리솜" \
  "약을 언제 어떻게 드시는지 기억해 보세요." \
  "============================================================" "현재 플랫폼: Linux" >"$work/banner.txt"
check "the banner is printed exactly" cmp -s "$work/out.txt" "$work/banner.txt"
check "nothing on standard error after a normal close" test ! -s "$work/err.txt"
check "closing in the menu writes no session row" test "$(rows)" = "$before"

# --- no usable video ---
set +e
SDL_VIDEODRIVER=no_such_driver "$game" >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
check "no video: exit status 1" test "$status" = 1
check "no video: the banner still printed" cmp -s "$work/out.txt" "$work/banner.txt"
check "no video: one line on standard error" test "$(wc -l <"$work/err.txt")" = 1
check "no video: no session row" test "$(rows)" = "$before"

# --- Escape in the middle of level 1 ---
start_game "$game"
wait_for is 5 5 "$background"
press space   # menu -> level 1 study screen
on_study
press space   # study screen -> first question
on_question
answer
press Escape
check "Escape during level 1 appends one row" eventually rows_are $((before + 1))
check "the row is stopped with one answer" \
  bash -c "tail -n 1 '$log' | tr -d '\r' | awk -F, '\$2==\"stopped\" && \$8+\$9==1 {ok=1} END {exit !ok}'"
close_game
check "closing after Escape writes nothing more" test "$(rows)" = $((before + 1))

# --- a whole game by Space alone ---
before=$(rows)
start_game "$game"
wait_for is 5 5 "$background"
for level in $(seq 20); do
  press space   # the menu or the level summary -> this level's medicine list
  on_study
  press space   # the first question
  on_question
  for _ in $(seq 5); do answer; done
done
check "a whole game by Space appends one row" eventually rows_are $((before + 1))
check "the row is completed with 100 answers and score = correct" \
  bash -c "tail -n 1 '$log' | tr -d '\r' | awk -F, '\$2==\"completed\" && \$8+\$9==100 && \$12==\$8 {ok=1} END {exit !ok}'"
close_game
check "closing on the final summary writes nothing more" test "$(rows)" = $((before + 1))

# --- covered by another window, then uncovered: the question is shown again ---
# The game presents a frame only when it changes; a picture lost under another window must
# be drawn again all the same.
start_game "$game"
wait_for is 5 5 "$background"
press space   # menu -> level 1 study screen
on_study
press space   # study screen -> first question
on_question
import -window "$window" "$work/question.png"
position=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/+\1+\2/p')
xmessage -geometry "1440x900$position" -bg black -fg black -bd 0 -bw 0 " " 2>/dev/null &
cover_pid=$!
check "another window covers the question" wait_for is 5 5 "0,0,0"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
same_as_question() {
  import -window "$window" "$work/shown.png" &&
    [ "$(compare -metric AE "$work/question.png" "$work/shown.png" null: 2>&1)" = 0 ]
}
check "uncovered, the question shows again pixel for pixel" eventually same_as_question
close_game

# --- 천천히 보기: with --slow-feedback the toast stays until Space ---
before=$(rows)
start_game "$game" --slow-feedback
wait_for is 5 5 "$background"
press space   # menu -> level 1 study screen
on_study
press space   # study screen -> first question
on_question
press space   # the answer
wait_for is 720 890 "$white"
# Held for three seconds, well past the toast's usual 1.2 s.
stays() {
  for _ in $(seq 15); do
    [ "$(pixel_at 720 890)" = "$white" ] || return 1
    sleep 0.2
  done
}
check "--slow-feedback: the toast still shows 3 s after the answer" stays
press space   # 다음
check "--slow-feedback: Space moves on to the next question" wait_for not 720 890 "$white"
on_question
press Escape
check "--slow-feedback: the row is stopped with one answer" eventually rows_are $((before + 1))
close_game

finish_checks "window tests"
