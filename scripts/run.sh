#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it in build/run, a working folder
# that holds the shipped Phonem.txt and help file.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target pelko
cd "$top/build/run"
exec ../pelko
