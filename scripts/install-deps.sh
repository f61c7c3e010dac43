#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, when any is missing.
set -euo pipefail

packages=(cmake make g++ qt6-base-dev libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth xdotool openbox wmctrl x11-utils fonts-dejavu-core povray
          clang libclang-rt-14-dev
          libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx
          libsamplerate0-dev libespeak-ng-dev espeak-ng pkg-config)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
