#!/usr/bin/env bash
# Sets up what is missing, builds and starts the game.
#   ./run.sh       the desktop game (./run.sh --medicines FILE: with the player's own list)
#   ./run.sh web   the browser build, served on http://127.0.0.1:8000
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = web ]; then
  scripts/build_web.sh
  echo "벼리솜: http://127.0.0.1:8000 (Ctrl+C to stop)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory web
fi

scripts/install_deps.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
exec build/byeorisom "$@"
