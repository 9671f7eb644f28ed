#!/usr/bin/env bash
# Sets up what is missing, builds and starts the game.
#   ./run.sh       the desktop game
#   ./run.sh web   the browser build, served on http://127.0.0.1:8000
#   ./run.sh server  the records server on http://127.0.0.1:8080 (SQLite in the per-user
#                    data folder): the browser build, the caregivers' dashboard and the API
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = web ]; then
  scripts/build_web.sh
  echo "벼리솜: http://127.0.0.1:8000 (Ctrl+C to stop)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory web
fi

if [ "${1:-}" = server ]; then
  scripts/install_deps.sh server
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target byeorisom-server
  # The page needs the browser build: made once here, again by scripts/build_web.sh.
  [ -f web/byeorisom.js ] || scripts/build_web.sh
  data=${XDG_DATA_HOME:-$HOME/.local/share}/byeorisom
  echo "벼리솜 기록 서버: http://127.0.0.1:8080 (관리 화면 /dashboard, Ctrl+C로 멈춤)"
  echo "데이터베이스: $data/server.sqlite3"
  echo "첫 관리자 계정은 다른 터미널에서 만듭니다 (비밀번호를 물어봅니다):"
  echo "  build/server/byeorisom-server add-caregiver 아이디 --admin"
  echo "사용자 추가와 태블릿 연결 번호:"
  echo "  build/server/byeorisom-server add-player 이름 --caregiver 아이디"
  echo "  build/server/byeorisom-server pair-code"
  exec build/server/byeorisom-server serve --listen 127.0.0.1:8080
fi

scripts/install_deps.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
exec build/byeorisom
