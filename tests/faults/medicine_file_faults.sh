#!/usr/bin/env bash
# The player's own medicine list given to the real game with --medicines FILE: a good file
# of three medicines is what the game plays (its study screens and its answer file name only
# those), and every file that cannot be used stops the game before anything starts, with
# one line naming the line and the fault, and exit status 2.
set -euo pipefail

game=${1:?usage: medicine_file_faults.sh PATH_TO_BYEORISOM}
build_dir=$(cd "$(dirname "$game")" && pwd)
close_tool=$build_dir/tests/x_close_window
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/x_session.sh"
source "$here/fault_setup.sh"

answers_name=vantel_55_medication_prospective_answers.csv
make_layout medicines
lists=$work/lists
mkdir -p "$lists"

# --- files that cannot be used: one line, status 2, no banner, no window, no records ---
declare -A expected
bad_file() {  # bad_file NAME EXPECTED_LINE_PATTERN CONTENT
  expected[$1]=$2
  printf '%b' "$3" >"$lists/$1.csv"
}
bad_file bad_time '3번째 줄: 때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요' \
  'name,time,rule\n혈압약,아침,식후\n당뇨약,새벽,식전\n'
bad_file markup '4번째 줄: 약 이름은 12자까지' \
  'name,time,rule\r\n혈압약,아침,식후\r\n당뇨약,저녁,식전\r\n<img src=x onerror=alert(1)>,밤,식전\r\n'
bad_file control '3번째 줄: 약 이름에는 한글, 영문, 숫자' \
  'name,time,rule\n혈압약,아침,식후\n당뇨\001약,저녁,식전\n'
bad_file quote '2번째 줄: 약 이름에는 한글, 영문, 숫자' \
  'name,time,rule\n"혈압약",아침,식후\n당뇨약,저녁,식전\n'
bad_file four_fields '3번째 줄: 약 이름, 때, 규칙의 세 칸' \
  'name,time,rule\n혈압약,아침,식후\n당뇨,약,저녁,식전\n'
bad_file no_header '1번째 줄: 첫 줄은 name,time,rule' '혈압약,아침,식후\n당뇨약,저녁,식전\n'
bad_file one_row '3번째 줄: 약은 2개 이상' 'name,time,rule\n혈압약,아침,식후\n'
bad_file twice '3번째 줄: 1번째 약과 이름이 같습니다' 'name,time,rule\n혈압약,아침,식후\n혈압약,저녁,식전\n'

refused() {  # refused NAME PATTERN ARGUMENTS...
  local name=$1 pattern=$2
  shift 2
  set +e
  SDL_VIDEODRIVER=x11 timeout 20 "$layout_game" "$@" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
  check "$name: exit status 2" test "$status" = 2
  check "$name: one line on standard error" test "$(wc -l <"$work/err.txt")" = 1
  check "$name: the line names the fault" grep -q -- "$pattern" "$work/err.txt"
  check "$name: nothing else started (no banner, no records)" \
    bash -c "test ! -s '$work/out.txt' && test ! -e '$layout_data/session_logs'"
}

for file in bad_time markup control quote four_fields no_header one_row twice; do
  refused "$file" "^벼리솜 약 목록 파일 .*$file.csv, ${expected[$file]}" --medicines "$lists/$file.csv"
done
refused "missing file" "파일을 열 수 없습니다" --medicines "$lists/none.csv"
refused "a folder" "파일이 아니라 폴더입니다" --medicines "$lists"
refused "no file named" "^벼리솜: --medicines 뒤에" --medicines
check "the hostile name is never printed" bash -c "! grep -rq 'onerror' '$work/err.txt'"

# --- a good file of three medicines, with a spreadsheet's byte-order mark and CR LF ---
printf '\357\273\277name,time,rule\r\n혈압약,아침,식후\r\n당뇨약,저녁,식전\r\n수면제,밤,자기 전\r\n' \
  >"$lists/mine.csv"
start_game "$layout_game" --medicines "$lists/mine.csv"
wait_for is 5 5 "$background"
for level in 1 2; do
  press space   # the menu or the level summary -> this level's medicine list
  on_study
  press space   # the first question
  on_question
  for _ in $(seq 5); do answer; done
done
press space
on_study
press Escape
on_menu
close_game
check "three medicines: the game exits 0" test "$status" = 0
check "three medicines: the banner only, nothing on standard error" test ! -s "$work/err.txt"
answers=$layout_data/session_logs/$answers_name
check "three medicines: ten answers written" test "$(tail -n +2 "$answers" | wc -l)" = 10
check "three medicines: every answer names one of them" \
  bash -c "tail -n +2 '$answers' | tr -d '\r' | awk -F, '\$5 != \"혈압약\" && \$5 != \"당뇨약\" && \$5 != \"수면제\" {bad=1} END {exit bad}'"
check "three medicines: each answer's time is its rule's" \
  bash -c "tail -n +2 '$answers' | tr -d '\r' | awk -F, '{want = \$5 == \"혈압약\" ? \"아침\" : \$5 == \"당뇨약\" ? \"저녁\" : \"밤\"; if (\$7 != want) bad=1} END {exit bad}'"

finish_checks "medicine file faults"
