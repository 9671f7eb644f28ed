#!/usr/bin/env bash
# Makes web/report.bundle.js, the caregiver's report as one plain script: the report is
# opened straight from the disk (the copy installed with the desktop game), where a browser
# refuses to load modules. Run it after changing any module the report uses; a browser
# test fails while the committed bundle differs from a fresh one.
#   scripts/bundle_report.sh [OUTPUT]   (default web/report.bundle.js)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/web/report.bundle.js}")"
"$root/scripts/install_deps.sh" browser-test
esbuild="$root/tests/browser/node_modules/.bin/esbuild"
# Texts stay \u escapes (esbuild's default), so the file reads the same whatever character
# set the page is opened with.
cd "$root/web"
printf 'import "./report.js";\nimport "./report_server.js";\n' |
  "$esbuild" --bundle --format=iife --target=es2020 --legal-comments=none \
    --sourcefile=report_page.js --log-level=warning \
    --banner:js="// Made by scripts/bundle_report.sh from the report's modules (report.js and what it
// imports). Do not edit: change the modules and run the script again." \
    --outfile="$out"
