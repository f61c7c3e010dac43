#!/usr/bin/env bash
# POV-Ray's #read takes every line of an Xsheet that Pelko writes.
set -euo pipefail
writer="$(realpath "$1")"
phonemes="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$writer" "$phonemes" xsheet.txt
povray +I"$here/readXsheet.pov" +Oout.png +W16 +H16 -D -V 2>err.txt || { cat err.txt >&2; exit 1; }
grep -E '^(wave|Fps|key) ' err.txt > got.txt || true
if ! diff -u "$here/expected.txt" got.txt; then cat err.txt >&2; exit 1; fi
echo "POV-Ray read the Xsheet"
