#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and the sanitizers in build-fuzz/, replays every
# committed input (fuzz/corpus/, and fuzz/regressions/ for crashes once found), then fuzzes
# each target for a bounded time. A failure leaves its input in build-fuzz/artifacts/<target>/:
# fix the fault, then commit that input under fuzz/regressions/<target>/.
#   scripts/run_fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-20}
build=$root/build-fuzz
targets=(json_text wrap_words pointer csv_record medicine_list font_picture)

# clang and its fuzzer runtime come from Debian's archive, like everything else.
scripts/install_deps.sh fuzz

CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBYEORISOM_SANITIZE=ON -DBYEORISOM_TESTS=OFF -DBYEORISOM_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target fuzzers

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
for target in "${targets[@]}"; do
  binary=$build/fuzz/fuzz_$target
  log=$build/fuzz_$target.log
  artifacts=$build/artifacts/$target
  work_corpus=$build/corpus/$target
  mkdir -p "$artifacts" "$work_corpus"
  options=(-timeout=20 -artifact_prefix="$artifacts/")
  # Every input grows the picture cache on purpose (a name of its own), which would make
  # the fuzzer look for leaks after each one; the sanitizer builds of the tests do that.
  [ "$target" = font_picture ] && options+=(-detect_leaks=0)

  # The committed inputs, each run once.
  inputs=()
  for folder in "fuzz/corpus/$target" "fuzz/regressions/$target"; do
    [ -d "$folder" ] && while IFS= read -r -d '' file; do inputs+=("$file"); done \
      < <(find "$folder" -type f -print0 | sort -z)
  done
  if [ ${#inputs[@]} -gt 0 ] && ! "$binary" "${options[@]}" "${inputs[@]}" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "FAIL $target: a committed input fails (log: $log)"
    failed=1
    continue
  fi

  # New inputs go to the build folder's corpus; the committed seeds are only read.
  if "$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    "$work_corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "ok   $target: ${#inputs[@]} committed inputs, ${runs:-?} fuzzed runs in ${seconds} s"
  else
    tail -n 40 "$log"
    echo "FAIL $target: see $log; the failing input is in $artifacts/"
    failed=1
  fi
done
exit "$failed"
