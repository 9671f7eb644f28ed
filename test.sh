#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: unit and window tests (plain and
# with AddressSanitizer + UndefinedBehaviorSanitizer), the records server against SQLite and
# a private PostgreSQL cluster (in ctest), the real game under a virtual X display, and the
# browser build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '\n==== %s ====\n' "$*"; }

step "dependencies"
scripts/install_deps.sh test server lint

step "format"
# Every C++ file as .clang-format lays it out.
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
# The page's JavaScript by eslint's recommended rules, laid out as prettier lays it out.
scripts/lint_web.sh
scripts/format_web.sh --check

step "build"
# Line tables only (-g1): stack traces keep their files and lines, and the build is a
# third quicker than with full debug information.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j"$jobs"

step "unit and window tests"
ctest --test-dir build --output-on-failure -j"$jobs"

step "sanitizer build and tests"
# Optimised a little (asserts stay on): whole games are thousands of drawn frames.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DBYEORISOM_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The soak's other seven shards and the mouse, keyboard and touch whole games go through the
# same code as the shard and the whole game kept here, ten times slower under the sanitizers;
# they have run above without them.
ctest --test-dir build-asan --output-on-failure -j"$jobs" \
  -E 'Soak\.CompletedAndAbandonedGamesLeaveOneWellFormedRecordEach/[1-7]$|GameFlow\.(KeyboardOnly|MouseOnly|TouchOnly)'
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

step "the game in a real window"
tests/desktop/window_tests.sh "$root/build/byeorisom"
tests/desktop/ending_tests.sh "$root/build/byeorisom"

step "faults: broken session files and fonts"
tests/faults/session_log_faults.sh "$root/build/byeorisom"
tests/faults/font_faults.sh "$root/build/byeorisom"
tests/faults/medicine_file_faults.sh "$root/build/byeorisom"

step "bounded fuzzing"
scripts/run_fuzz.sh 20

if [ -x tests/browser/run.sh ]; then
  step "browser build and browser tests"
  tests/browser/run.sh
fi

# After the browser build, so the installed web folder is checked for the game's own files too.
step "installing the game"
tests/desktop/install_test.sh "$root/build"

step "all tests passed"
