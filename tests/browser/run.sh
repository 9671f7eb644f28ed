#!/usr/bin/env bash
# Builds the browser version (which also installs Chromium, Node.js and npm when missing)
# and runs the browser tests in Debian's Chromium, after installing the tests' npm
# packages when they are missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

cd "$root"
scripts/build_web.sh

if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

node --test tests/browser/
