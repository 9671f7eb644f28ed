#!/usr/bin/env bash
# Makes the caregiver's report as one plain script, report.bundle.js, from the report's
# modules (start_report.js, which starts report.js and report_server.js, and what they
# import): the report is opened straight from the disk (the copy installed with the desktop
# game), where a browser refuses to load modules. Made by the build (CMake for the installed copy, scripts/build_web.sh for web/),
# never kept in git. Needs Debian's esbuild (scripts/install_deps.sh play).
#   scripts/bundle_report.sh [OUTPUT]   (default web/report.bundle.js)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/web/report.bundle.js}")"
if ! command -v esbuild >/dev/null 2>&1; then
  echo "bundle_report.sh: esbuild is missing (scripts/install_deps.sh play installs it)" >&2
  exit 1
fi
# Texts stay \u escapes (esbuild's default), so the file reads the same whatever character
# set the page is opened with.
cd "$root/web"
esbuild report/start_report.js --bundle --format=iife --target=es2020 --legal-comments=none \
  --log-level=warning \
  --banner:js="// Made by the build (scripts/bundle_report.sh) from the report's modules. Do not
// edit: change the modules and build again." \
  --outfile="$out"
