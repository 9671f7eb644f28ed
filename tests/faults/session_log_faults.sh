#!/usr/bin/env bash
# The session file broken while the real game runs in a virtual X display: deleted between
# sessions, replaced by a folder, made unwritable, with the per-user fallback broken too, and
# mended; then the session folder a file from the start, with and without a fallback; then
# files edited by hand. Records always land whole somewhere, and only a record lost
# everywhere prints one line.
set -euo pipefail

game=${1:?usage: session_log_faults.sh PATH_TO_BYEORISOM}
build_dir=$(cd "$(dirname "$game")" && pwd)
close_tool=$build_dir/tests/x_close_window
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/x_session.sh"
source "$here/fault_setup.sh"

lost_line='^게임 기록을 저장하지 못했습니다 (.*). 기록 내용: vantel_55_medication_prospective,stopped,'

# --- faults between the sessions of one run ---
make_layout between
log=$layout_data/session_logs/$session_name
fallback=$layout_user/$session_name
start_game "$layout_game"

play_short_session
check "first session: the file is made with its header and one record" exact_file "$log" 1

rm "$log"
play_short_session
check "deleted between sessions: made again with its header" exact_file "$log" 1

rm "$log"
mkdir "$log"
play_short_session
check "file replaced by a folder: the record goes to the per-user folder" exact_file "$fallback" 1
check "file replaced by a folder: nothing on standard error" test ! -s "$work/err.txt"
check "file replaced by a folder: the game plays on" kill -0 "$game_pid"

rm "$fallback"
mkdir "$fallback"
play_short_session
check "both places broken: one line on standard error" test "$(wc -l <"$work/err.txt")" = 1
check "both places broken: the line names the loss and holds the record" \
  grep -q "$lost_line" "$work/err.txt"
check "both places broken: the game plays on" kill -0 "$game_pid"

rmdir "$log" "$fallback"
play_short_session
check "mended: the next record is back in the session file" exact_file "$log" 1
check "mended: nothing more on standard error" test "$(wc -l <"$work/err.txt")" = 1
check "mended: the per-user folder holds no file" test ! -e "$fallback"

# An unwritable file, where the system can make one (immutable binds root too).
trap 'chattr -i "$log" 2>/dev/null || true; cleanup' EXIT
if chattr +i "$log" 2>/dev/null; then
  play_short_session
  chattr -i "$log"
  check "unwritable file: it keeps its one record" exact_file "$log" 1
  check "unwritable file: the record goes to the per-user folder" exact_file "$fallback" 1
  check "unwritable file: nothing more on standard error" test "$(wc -l <"$work/err.txt")" = 1
else
  echo "skip unwritable file: this system cannot make a file immutable"
fi
close_game
check "closing after the faults exits 0" test "$status" = 0

# --- the session folder is a file from the start ---
make_layout folder_is_file
printf 'not a folder\n' >"$layout_data/session_logs"
start_game "$layout_game"
play_short_session
play_short_session
close_game
check "folder is a file: the game exits 0" test "$status" = 0
check "folder is a file: both records in the per-user folder" \
  exact_file "$layout_user/$session_name" 2
check "folder is a file: nothing on standard error" test ! -s "$work/err.txt"
check "folder is a file: the file is left as it was" \
  test "$(cat "$layout_data/session_logs")" = "not a folder"

# --- and no per-user folder can be made either ---
make_layout nowhere
printf 'not a folder\n' >"$layout_data/session_logs"
printf 'not a folder\n' >"$work/nowhere/blocker"
export XDG_DATA_HOME=$work/nowhere/blocker/xdg
start_game "$layout_game"
play_short_session
play_short_session
check "nowhere to write: the game plays on" kill -0 "$game_pid"
close_game
check "nowhere to write: the game exits 0" test "$status" = 0
check "nowhere to write: one line per lost record" test "$(grep -c "$lost_line" "$work/err.txt")" = 2
check "nowhere to write: nothing else on standard error" test "$(wc -l <"$work/err.txt")" = 2

# --- a file-size limit cuts an append short ---
# The session file ends a little below the limit (1024 bytes), so the next record cannot
# fit whole: the part written is undone, the game lives on, and the record goes whole to
# the per-user folder; the next run, without the limit, appends to the session file again.
make_layout cut
log=$layout_data/session_logs/$session_name
fallback=$layout_user/$session_name
mkdir -p "$layout_data/session_logs"
old_record='vantel_55_medication_prospective,stopped,2024-01-01T10:00:00,2024-01-01T10:00:05,5,ko,0,0,0,0,0,0'
{
  printf '%s\r\n' "$header"
  for _ in 1 2 3 4 5 6 7 8; do printf '%s\r\n' "$old_record"; done
} >"$log"
size_before=$(stat -c %s "$log")
limited=$work/cut/limited.sh
printf '#!/bin/sh\nulimit -f 1\nexec "%s"\n' "$layout_game" >"$limited"
chmod +x "$limited"
start_game "$limited"
play_short_session
check "cut append: the game plays on" kill -0 "$game_pid"
check "cut append: the session file is back to its size" test "$(stat -c %s "$log")" = "$size_before"
check "cut append: the record is whole in the per-user folder" exact_file "$fallback" 1
close_game
check "cut append: the game exits 0" test "$status" = 0
# (The window system's own libraries may complain of the limit; no record is lost.)
check "cut append: no record reported lost" test "$(grep -c '게임 기록을 저장하지 못했습니다' "$work/err.txt")" = 0
start_game "$layout_game"
play_short_session
close_game
cut_record=$(tail -n 1 "$fallback")
check "after the cut: every line of the session file is a whole record of this game" \
  test "$(tail -n +2 "$log" | awk -F, '/^vantel_55_medication_prospective,/ && NF == 12' | wc -l)" = 9
check "after the cut: the session file has the header and nine records" test "$(wc -l <"$log")" = 10
check "after the cut: the cut record is in the per-user folder only" \
  test "$(grep -cxF "$cut_record" "$log" "$fallback" | paste -sd ' ')" = "$log:0 $fallback:1"

# added_is_one_line FILE SIZE LINE_END: after its first SIZE bytes the file holds LINE_END
# (CR shown as #) and then one stopped record of this game with its CR LF, nothing else.
added_is_one_line() {
  local added pattern
  added=$(tail -c +$(($2 + 1)) "$1" | tr '\r' '#')
  pattern="^$3vantel_55_medication_prospective,stopped,[^#]*,ko,0,0,0,0,0,0#\$"
  [[ $added =~ $pattern ]]
}

# --- a file saved by hand without its last line end, one with junk at its end, an empty one ---
# Each is followed by a game: every old byte stays, and the record starts a line of its own
# (the empty file gets no header: it was there before the game).
make_layout edited
log=$layout_data/session_logs/$session_name
mkdir -p "$layout_data/session_logs"
start_game "$layout_game"
for edit in no_line_end junk empty; do
  case $edit in
    no_line_end) printf '%s\r\n%s' "$header" "$old_record" >"$log" ;;
    junk) printf '%s\r\n%s\r\n\001\377junk' "$header" "$old_record" >"$log" ;;
    empty) : >"$log" ;;
  esac
  cp "$log" "$work/before"
  size=$(stat -c %s "$work/before")
  [ "$edit" = empty ] && line_end= || line_end='#'$'\n'
  play_short_session
  check "$edit: every old byte kept" cmp -s -n "$size" "$work/before" "$log"
  check "$edit: the record added on a line of its own" added_is_one_line "$log" "$size" "$line_end"
done
close_game
check "edited files: the game exits 0" test "$status" = 0
check "edited files: nothing on standard error" test ! -s "$work/err.txt"

finish_checks "session log faults"
