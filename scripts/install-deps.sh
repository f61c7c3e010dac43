#!/usr/bin/env bash
# Installs the Debian packages a set needs, when any is missing:
#   run   what building and running the editor needs
#   test  that and what the tests, benchmarks, fuzzers and the package check need (the default)
set -euo pipefail

# The program's own build: the compiler, CMake, and the libraries the editor links. A feature
# that links another library adds its -dev package here (the test set takes this set whole).
run_packages=(cmake make g++ qt6-base-dev libsdl2-dev pkg-config libsndfile1-dev
              libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx
              libsamplerate0-dev libespeak-ng-dev espeak-ng)

test_packages=("${run_packages[@]}"
               libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xauth xdotool openbox wmctrl x11-utils fonts-dejavu-core povray
               clang libclang-rt-14-dev
               dpkg-dev file desktop-file-utils appstream locales)

set_name="${1:-test}"
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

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
