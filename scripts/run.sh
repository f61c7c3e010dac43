#!/usr/bin/env bash
# Installs what the editor needs, builds it alone (no tests, benchmarks or fuzzers) and starts
# it in build/run, a working folder that holds the shipped Phonem.txt, help file and sample.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh" run
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKO_TESTS=OFF \
  -DPELKO_BENCHMARKS=OFF -DPELKO_FUZZ=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target pelko
cd "$top/build/run"
exec ../pelko
