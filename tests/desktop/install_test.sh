#!/usr/bin/env bash
# The game installed like any program: `cmake --install` into a temporary prefix, the
# installed game started in a virtual X display, one answer played, the game quit, and
# its record found where the README says (session_logs/ in the installed data folder).
# Then the .deb package: it installs with apt, pulling in its libraries, and removes.
set -euo pipefail

build_dir=${1:?usage: install_test.sh BUILD_DIR}
build_dir=$(cd "$build_dir" && pwd)
close_tool=$build_dir/tests/x_close_window
source "$(dirname "$0")/x_session.sh"

prefix=$work/prefix
export HOME=$work/home
mkdir -p "$HOME"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
data=$prefix/share/byeorisom
check "installed: the executable" test -x "$prefix/bin/byeorisom"
check "installed: the desktop entry" test -f "$prefix/share/applications/byeorisom.desktop"
check "installed: the icon" test -f "$prefix/share/icons/hicolor/scalable/apps/byeorisom.svg"
check "installed: the font licence" test -f "$data/assets/fonts/builtin/LICENSE-OFL.txt"
for file in report.html report.bundle.js report.css; do
  check "installed: the caregiver's report ($file)" test -f "$prefix/share/doc/byeorisom/$file"
done

# The records server's copy of web/: every file the page worker keeps, the game and its font,
# and every other file of web/ the pages may load (the browser build's files only once built).
if [ -x "$prefix/bin/byeorisom-server" ]; then
  source_web=$(cd "$(dirname "$0")/../../web" && pwd)
  installed_web=$prefix/share/byeorisom/web
  page_files=$(sed -n 's|^ *"\./\([^"]\+\)",$|\1|p' "$source_web/sw.js")
  check "the page worker's file list is read" test -n "$page_files"
  wanted=$({
    printf '%s\n' $page_files byeorisom.js byeorisom.wasm korean.otf korean.otf.LICENSE.txt
    cd "$source_web" && find . -type f ! -name package.json -printf '%P\n'
  } | sort -u)
  missing=()
  for file in $wanted; do
    if [ -f "$source_web/$file" ] && [ ! -f "$installed_web/$file" ]; then missing+=("$file"); fi
  done
  check "installed: the server's web files (missing: ${missing[*]:-none})" test "${#missing[@]}" = 0
fi

start_game "$prefix/bin/byeorisom"
on_menu
press space   # new game
on_study
press space   # leave the study screen
on_question
answer
press Escape
on_menu
close_game
check "installed game exits 0" test "$status" = 0
log=$data/session_logs/vantel_55_medication_prospective_sessions.csv
check "the record is in the installed data folder" test "$(records "$log")" = 1
check "the record is stopped with one answer" \
  bash -c "tail -n 1 '$log' | tr -d '\r' | awk -F, '\$2==\"stopped\" && \$8+\$9==1 {ok=1} END {exit !ok}'"
answers=$data/session_logs/vantel_55_medication_prospective_answers.csv
check "the answer log beside it holds the one answer" \
  test "$(tail -n +2 "$answers" 2>/dev/null | grep -c '^[0-9]')" = 1
check "nothing written to the per-user folder" test ! -e "$HOME/.local/share/byeorisom"

(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/byeorisom_*.deb | head -n 1)
check "the package depends on SDL2's runtime libraries" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q libsdl2-ttf"
if [ "$(id -u)" -eq 0 ] && [ -z "$(dpkg-query -W -f='${Status}' byeorisom 2>/dev/null | grep ' installed')" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null 2>&1 &&
    installed=yes || installed=no
  check "apt installs the package" test "$installed" = yes
  check "the installed program finds all its libraries" \
    bash -c "! ldd /usr/bin/byeorisom | grep -q 'not found'"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq byeorisom >/dev/null 2>&1 || true
fi

finish_checks "install tests"
