#!/usr/bin/env bash
# Checks the page's JavaScript (web/) with eslint's recommended rules, pinned in
# tools/web_lint (installed by scripts/install_deps.sh lint). Run by ./test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install_deps.sh" lint
cd "$root/web"
"$root/tools/web_lint/node_modules/.bin/eslint" --config "$root/tools/web_lint/eslint.config.mjs" \
  --max-warnings=0 .
