#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless: once as a normal build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer, the parsers' fuzz targets, and the
# Debian package built, installed and started as a user would.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh" test
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKO_TESTS=ON \
  -DPELKO_BENCHMARKS=ON >/dev/null
cmake --build "$top/build/release" -j"$jobs"
ctest --test-dir "$top/build/release" -j"$jobs" --output-on-failure

cmake -S "$top" -B "$top/build/asan" -DCMAKE_BUILD_TYPE=Debug -DPELKO_SANITIZE=ON \
  -DPELKO_TESTS=ON -DPELKO_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build/asan" -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$top/build/asan" -j"$jobs" --output-on-failure

# The parsers under libFuzzer (clang), each for a bounded number of inputs.
cmake -S "$top" -B "$top/build/fuzz" -DPELKO_FUZZ=ON -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build/fuzz" -j"$jobs"
ctest --test-dir "$top/build/fuzz" -j"$jobs" --output-on-failure

# The package: a plain build without the test libraries, the .deb installed into this machine
# (removed again unless Pelko was installed before), the installed launcher started twice.
bash "$top/tests/package/package.sh" "$top" "$top/build/package"
