#!/usr/bin/env bash
# Lays out the page's JavaScript (web/) with prettier, pinned in tools/web_lint; with
# --check, only says which files it would change. The files the builds make (facts.js from
# the game's tables, the game's own byeorisom.js, the report's bundle) are left as made.
#   scripts/format_web.sh [--check]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=--write
if [ "${1:-}" = --check ]; then
  mode=--check
elif [ $# -gt 0 ]; then
  echo "usage: scripts/format_web.sh [--check]" >&2
  exit 2
fi
"$root/scripts/install_deps.sh" lint
cd "$root"
files=()
while IFS= read -r file; do
  case "$file" in
    web/shared/facts.js | web/byeorisom.js | web/report.bundle.js) ;;
    *) files+=("$file") ;;
  esac
done < <(git ls-files 'web/*.js')
"$root/tools/web_lint/node_modules/.bin/prettier" --config "$root/tools/web_lint/prettier.config.mjs" \
  "$mode" "${files[@]}"
