#!/usr/bin/env bash
# Installs what the build, the tests, the DOSBox, QEMU and Bochs runs and the
# browser page need (Debian 12, as root).
set -euo pipefail
packages=(g++ cmake make binutils pkg-config libunicorn-dev libgtest-dev nlohmann-json3-dev
  libpng-dev libgif-dev dosbox xvfb xdotool python3 chromium
  qemu-system-x86 bochs bochsbios vgabios bochs-x)
# The browser page and its tests need node and npm, which a machine may have
# from elsewhere than Debian.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
