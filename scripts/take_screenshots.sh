#!/usr/bin/env bash
# Screenshots of every screen of the desktop game, taken from the real program in a
# virtual X display and driven by key presses as a player would: the menu, the medicine
# list, a question with the focus ring moved, the answer toast, both summaries and the guide.
#   scripts/take_screenshots.sh [PATH_TO_BYEORISOM] [OUTPUT_FOLDER]
# Needs Xvfb, xdotool and ImageMagick's import. A whole game is played (a few minutes), and
# like any game it appends one session row to the session file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/byeorisom}
out=${2:-$root/docs/screenshots}
[ -x "$game" ] || { echo "no game program at $game (build it first)" >&2; exit 1; }
mkdir -p "$out"

close_tool=$root/build/tests/x_close_window
source "$root/tests/desktop/x_session.sh"
start_game "$game"
[ -n "$window" ] || { echo "the game opened no window" >&2; exit 1; }

shot() { import -window "$window" "$out/$1.png"; echo "wrote $out/$1.png"; }

wait_for is 5 5 "$background"
sleep 0.3
shot menu
press space   # a new game: level 1's medicine list
on_study
shot study
press space   # the first question
on_question
press Right   # the ring leaves option 0, so its move shows
sleep 0.3
shot question
press space   # answer the focused option
wait_for is 720 890 "$white"
shot feedback
wait_for not 720 890 "$white"
for _ in $(seq 4); do answer; done
sleep 0.3
shot level_complete

# The rest of the game by Space alone, to reach the final summary.
for _ in $(seq 2 20); do
  press space   # summary -> the next level's medicine list
  on_study
  press space   # the first question
  on_question
  for _ in $(seq 5); do answer; done
done
sleep 0.3
shot game_complete

press space   # back to the menu
wait_for is 5 5 "$background"
press i
sleep 0.5
shot guide
