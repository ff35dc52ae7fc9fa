#!/usr/bin/env bash
# Installs what is missing, builds Tarvo optimised and runs it on the given cartridge, or on the
# demo cartridge when none is given: the desktop program when there is a display, else the
# headless runner.
set -euo pipefail
# A cartridge named relative to where the script was started from.
cartridge=""
if [[ $# -gt 0 ]]; then cartridge=$(realpath -m -- "$1"); fi
cd "$(dirname "$0")"
scripts/setup.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "${TARVO_JOBS:-$(nproc)}"

cartridge=${cartridge:-build/release/tarvo-demo.wsc}
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/release/src/shell/tarvo "$cartridge"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless job instead."
mkdir -p out
name=$(basename "${cartridge%.*}")
build/release/src/headless/tarvo-headless --frames 750 \
  --screenshot "out/$name.png" --wav "out/$name.wav" "$cartridge"
echo "Screenshot: $PWD/out/$name.png"
echo "Sound:      $PWD/out/$name.wav"
