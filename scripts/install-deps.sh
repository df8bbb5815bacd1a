#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is present.
set -euo pipefail

want_build=(build-essential cmake ninja-build pkg-config clang lld ccache
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev brotli libx11-dev
  emscripten
  nlohmann-json3-dev libfmt-dev libboost1.81-dev
  libgtest-dev googletest libbenchmark-dev
  libssl-dev libzip-dev libexpat1-dev libxlsxwriter-dev)
want_test=(xvfb xauth imagemagick xdotool x11-utils chromium unzip python3 zbar-tools
  libclang-rt-14-dev
  libreoffice-calc-nogui gnumeric
  fonts-crosextra-carlito
  postgresql)

mode=${1:-build}
pkgs=("${want_build[@]}")
# Node may come from another repository whose nodejs conflicts with Debian npm.
command -v npm >/dev/null 2>&1 || pkgs+=(nodejs npm)
if [ "$mode" = test ]; then pkgs+=("${want_test[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
