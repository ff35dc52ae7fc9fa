#!/usr/bin/env bash
# Installs what is missing, builds Tarvo optimised and runs it: the headless runner on the given
# cartridge, or on the demo cartridge when none is given.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

runner=build/release/src/headless/tarvo-headless
if [[ ! -x $runner ]]; then
  echo "Built the core libraries and tests in build/release; the runner is not there yet."
  exit 0
fi
cartridge=${1:-build/release/tarvo-demo.wsc}
mkdir -p out
name=$(basename "${cartridge%.*}")
"$runner" --frames 750 --screenshot "out/$name.png" --wav "out/$name.wav" "$cartridge"
echo "Screenshot: out/$name.png"
echo "Sound:      out/$name.wav"
