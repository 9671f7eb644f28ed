# Shared by the fault tests: the real game copied into an installed-style folder of its own
# (bin/byeorisom beside share/byeorisom/assets/), so that its data files, its session
# folder and its per-user folder are private to the test and can be broken at will.
# Source it after tests/desktop/x_session.sh, with `game` set to the built executable.

# make_layout NAME: sets `layout_game` (the copied executable), `layout_data` (its data
# folder, where session_logs/ goes) and `layout_user` (its per-user folder, the fallback).
make_layout() {
  local base=$work/$1
  mkdir -p "$base/bin" "$base/share/byeorisom/assets/fonts" "$base/share/byeorisom/assets/icons" \
    "$base/home" "$base/xdg"
  # A copy, not a link: the game finds its data folder from where its executable really is.
  cp "$game" "$base/bin/byeorisom"
  layout_game=$base/bin/byeorisom
  layout_data=$base/share/byeorisom
  layout_user=$base/xdg/byeorisom
  export HOME=$base/home XDG_DATA_HOME=$base/xdg
}

session_name=vantel_55_medication_prospective_sessions.csv
header='game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,hints_used,restarts,score'

# One short session in the running game: a new game, then Escape on its study screen; back
# on the menu, the session's record has been handed to the session log.
play_short_session() {
  on_menu
  press space
  on_study
  press Escape
  on_menu
}

# exact_file FILE RECORDS: the file holds the header and then RECORDS stopped records with
# no answers, every line ending with CR LF.
exact_file() {
  local file=$1 count=$2
  [ -f "$file" ] || return 1
  [ "$(head -n 1 "$file")" = "$header"$'\r' ] || return 1
  [ "$(wc -l <"$file")" = $((count + 1)) ] || return 1
  [ "$(grep -c $'\r$' "$file")" = $((count + 1)) ] || return 1
  [ "$(tail -n +2 "$file" | grep -c '^vantel_55_medication_prospective,stopped,.*,ko,0,0,0,0,0,0'$'\r''$')" = "$count" ]
}
