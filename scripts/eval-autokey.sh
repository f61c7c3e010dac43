#!/usr/bin/env bash
# The auto-key evaluation in full: the tuning sets, the held-out English set, 40 s recordings and
# six other languages, each scored at 24 fps per voice and overall.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target autokey_eval
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for set in tune tune-wide accents-tune closures-tune reverb-tune reverb-high-tune reverb-lips-tune room-closures-tune room-drift-tune room-pace-tune room-kinds-tune closure-causes-tune pron-vary-tune run-on-tune long-tune languages-tune \
    languages-tune-wide languages-rooms-tune languages-clean-tune test long languages; do
  echo "== $set"
  "$build/tests/eval/autokey_eval" run "$work/$set" "$set" "$top/share" || true
done
