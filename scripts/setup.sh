#!/usr/bin/env bash
# Installs the build packages Tarvo needs when any is missing (Debian and Ubuntu, through apt-get;
# sudo when not root). On other systems it names the packages and stops.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-dev pkg-config nasm
          libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev libminizip-dev
          qt6-base-dev libsdl2-dev xvfb xdotool imagemagick x11-xkb-utils)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
else
  echo "Tarvo needs these packages (Debian names): ${packages[*]}" >&2
  echo "Install them with your system's package manager, then run this again." >&2
  exit 1
fi

if ((${#missing[@]})); then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]} (no apt-get here; install them by hand)" >&2
    exit 1
  fi
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
