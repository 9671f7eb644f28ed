#!/usr/bin/env bash
# Builds the browser version (which also installs Chromium, Node.js and npm when missing)
# and runs the browser tests in Debian's Chromium, after installing the tests' npm
# packages when they are missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

cd "$root"
scripts/build_web.sh

scripts/install_deps.sh browser-test

# The report's figures and sentences, without a browser; then the pages in Chromium.
node --test tests/report/
node --test tests/browser/
