#!/usr/bin/env bash
# Installs whatever Debian packages the build needs and are missing. Quick when all is there.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libbox2d-dev libpugixml-dev
  nlohmann-json3-dev libglm-dev libsqlite3-dev libstb-dev librsvg2-bin libutf8proc-dev
  fonts-quicksand fonts-comic-neue fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libtweeny-dev clang libclang-rt-14-dev espeak-ng liblz4-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
