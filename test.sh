#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: optimised, and with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run); then a short run of
# every fuzz target from its seed corpus.
#
# Warnings are errors only when TARVO_WERROR=ON is in the environment (CI sets it), so a newer
# compiler's new warning does not fail a user's run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test

jobs=${TARVO_JOBS:-$(nproc)}  # TARVO_JOBS=4 to share the machine
werror=${TARVO_WERROR:-OFF}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DTARVO_WERROR="$werror" -DTARVO_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

echo "== optimised build =="
run_suite build/release -DCMAKE_BUILD_TYPE=Release -DTARVO_BENCH=ON
echo "== sanitizer build =="
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON -DTARVO_BENCH=OFF
echo "== fuzz targets: build with clang and a short run of each =="
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTARVO_FUZZ=ON \
  -DTARVO_WERROR="$werror" -DTARVO_TESTS=ON -DTARVO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
fuzzers=()
for source in fuzz/fuzz_*.cpp; do fuzzers+=("$(basename "$source" .cpp)"); done
cmake --build build/fuzz -j "$jobs" --target "${fuzzers[@]}"
for name in "${fuzzers[@]}"; do
  target=build/fuzz/fuzz/$name
  # New inputs go to a scratch folder; the committed seeds are only read.
  corpus=$(mktemp -d)
  seeds=()
  if [[ -d fuzz/corpus/$name ]]; then seeds=("fuzz/corpus/$name"); fi
  echo "-- $name (${#seeds[@]} seed folder)"
  "$target" "$corpus" "${seeds[@]}" -max_total_time=20 -malloc_limit_mb=512 -rss_limit_mb=2048 \
    -print_final_stats=0 2>"$corpus.log" ||
    { tail -n 40 "$corpus.log"; rm -rf "$corpus" "$corpus.log"; exit 1; }
  tail -n 1 "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
done
echo "All tests passed in both builds; the fuzz targets ran clean."
