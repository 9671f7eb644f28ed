#!/usr/bin/env bash
# Builds the browser version into web/ (byeorisom.js + byeorisom.wasm beside our host
# page), after installing what is missing and building the browser's SDL libraries once.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh web
prefix=$(scripts/build_web_deps.sh | tail -n 1)
# emcc's optimiser needs Debian's JavaScript modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DBYEORISOM_TESTS=OFF >/dev/null
cmake --build build-web -j"$(nproc 2>/dev/null || echo 2)"
cp build-web/byeorisom.js build-web/byeorisom.wasm web/
# The game's Korean font, for the pages on a browser that has none (web/shared/korean_font.js).
cp game/assets/fonts/builtin/NotoSansCJKkr-Bold-subset.otf web/korean.otf
cp game/assets/fonts/builtin/LICENSE-OFL.txt web/korean.otf.LICENSE.txt
# The report's single script, for the report opened from the disk.
scripts/bundle_report.sh web/report.bundle.js
# The compressed copies the records server sends in place of each file.
scripts/compress_web.sh
