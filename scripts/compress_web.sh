#!/usr/bin/env bash
# Makes the compressed copies the records server sends: for each text file of web/ (and the
# game's code and font) a .br (brotli at its highest level) and a .gz (gzip -9) beside it,
# with the file's own time, so the server sends a copy only while it is as new as its file.
# Run by scripts/build_web.sh; again after editing a page's file, or the file itself is sent.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh web

shopt -s nullglob
made=0
for file in web/*.html web/*.js web/*/*.js web/*.css web/*.svg web/*.webmanifest web/*.wasm web/*.otf; do
  for copy in "$file.br" "$file.gz"; do
    if [ -f "$copy" ] && [ ! "$copy" -ot "$file" ] && [ ! "$file" -ot "$copy" ]; then
      continue
    fi
    case "$copy" in
      *.br) brotli --quality=11 --force --output="$copy" "$file" ;;
      *.gz) gzip -9 --no-name --stdout "$file" >"$copy" ;;
    esac
    touch -r "$file" "$copy"
    made=$((made + 1))
  done
done
# Copies whose file is gone (moved or removed) go too, so none is served in its place.
for copy in web/*.br web/*.gz web/*/*.br web/*/*.gz; do
  if [ ! -f "${copy%.*}" ]; then
    rm -f "$copy"
  fi
done
echo "compress_web: $made compressed copies made" >&2
