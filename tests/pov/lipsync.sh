#!/usr/bin/env bash
# The shipped scene animates a mouth from an Xsheet: frame 15 of the sample blends from the key
# at frame 12 towards the key at frame 30.
set -euo pipefail
writer="$(realpath "$1")"
share="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$writer" "$share/Phonem.txt" xsheet.txt
povray +I"$share/lipsync.pov" +Oframe.png +W64 +H48 -D +KFI0 +KFF49 +SF15 +EF15 2>err.txt || {
  cat err.txt >&2
  exit 1
}
grep -q '^frame 15: Open_AI -> Closed_MBP 0.167$' err.txt || { cat err.txt >&2; exit 1; }
ls frame*.png >/dev/null
echo "the scene drew frame 15"
