#!/usr/bin/env bash
# Font files that are there but broken, as the first font candidate of an installed-style
# copy of the real game: junk bytes, an empty file, a cut-off font, a font whose glyph data
# is overwritten, and a folder in the file's place. The game in a virtual X display must
# still write its menu's title, as well as with no font file at all, and print nothing.
set -euo pipefail

game=${1:?usage: font_faults.sh PATH_TO_BYEORISOM}
build_dir=$(cd "$(dirname "$game")" && pwd)
close_tool=$build_dir/tests/x_close_window
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/x_session.sh"
source "$here/fault_setup.sh"
good_font=$here/../../game/assets/fonts/builtin/NotoSansCJKkr-Bold-subset.otf

# Dark pixels where the menu's title stands (the title is black on the light background).
title_ink() {
  import -window "$window" -crop 600x120+420+60 -depth 8 txt:- 2>/dev/null |
    sed -n '2,$s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '$1 < 128 && $2 < 128 && $3 < 128 {n++} END {print n + 0}'
}

# menu_title_ink NAME: starts the layout's game, reads the title's ink, closes the game.
menu_title_ink() {
  start_game "$layout_game"
  ink=$(title_ink)
  close_game
  check "$1: the game exits 0" test "$status" = 0
  check "$1: nothing on standard error" test ! -s "$work/err.txt"
}

make_layout no_font_file
menu_title_ink "no font file"
normal_ink=$ink
check "no font file: the title is written" test "$normal_ink" -gt 1000

fonts=$layout_data/assets/fonts
for fault in junk empty cut_off glyphs_overwritten folder; do
  rm -rf "$fonts/malgun.ttf"
  case $fault in
    junk) { printf 'OTTO'; head -c 8000 < <(yes 'not a font at all'); } >"$fonts/malgun.ttf" ;;
    empty) : >"$fonts/malgun.ttf" ;;
    cut_off) head -c 100000 "$good_font" >"$fonts/malgun.ttf" ;;
    glyphs_overwritten)
      { head -c 100000 "$good_font"; head -c 100000 /dev/zero | tr '\0' '\377'
        tail -c +200001 "$good_font"; } >"$fonts/malgun.ttf" ;;
    folder) mkdir "$fonts/malgun.ttf" ;;
  esac
  menu_title_ink "$fault"
  check "$fault: the title is written as with no font file ($ink of $normal_ink dark pixels)" \
    test $((ink * 2)) -gt "$normal_ink"
done

finish_checks "font faults"
