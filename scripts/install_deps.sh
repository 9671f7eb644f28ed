#!/usr/bin/env bash
# Installs from Debian's archive whatever the build, the game and its tests need and is
# not there yet. Quiet when everything is already installed.
#   scripts/install_deps.sh [desktop|web|all]   (default: desktop)
set -euo pipefail

group=${1:-desktop}

desktop=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev
         libsdl2-image-dev libfontconfig-dev libgtest-dev googletest fonts-noto-cjk xvfb xauth
         xdotool imagemagick clang-format clang libclang-rt-14-dev)
web=(emscripten dpkg-dev chromium python3)
extra=(clang libclang-rt-14-dev libbenchmark-dev hyperfine valgrind)

case "$group" in
  desktop) wanted=("${desktop[@]}") ;;
  web) wanted=("${web[@]}") ;;
  all) wanted=("${desktop[@]}" "${web[@]}" "${extra[@]}") ;;
  *) echo "usage: $0 [desktop|web|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
# Node.js may come from elsewhere than Debian; any node with npm will do.
if [ "$group" != desktop ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >&2
