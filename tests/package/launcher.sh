#!/usr/bin/env bash
# The installed launcher lays out the user's working folder, with a stand-in editor that tells
# where it runs: the shipped files copied in, the user's own never replaced, a file shipped
# later added, XDG_DATA_HOME followed only when absolute, a link to the launcher followed.
# Usage: launcher.sh CONFIGURED_LAUNCHER
set -euo pipefail
root="$(mktemp -d /tmp/pelko-launcher-XXXXXX)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/usr/bin" "$root/usr/libexec/pelko" "$root/usr/share/pelko/sample" "$root/home"
cp "$1" "$root/usr/bin/pelko"
printf '#!/bin/sh\necho "in $(pwd) with $*"\n' >"$root/usr/libexec/pelko/pelko"
chmod +x "$root/usr/bin/pelko" "$root/usr/libexec/pelko/pelko"
shipped="$root/usr/share/pelko"
echo "shipped phonemes" >"$shipped/Phonem.txt"
echo "shipped help" >"$shipped/Pelko.hlp"
echo "shipped sheet" >"$shipped/sample/hello.txt"

run() { env -u XDG_DATA_HOME HOME="$root/home" "$@"; }
folder="$root/home/.local/share/pelko"

[ "$(run "$root/usr/bin/pelko" -x)" = "in $folder with -x" ] || fail "first start"
for f in Phonem.txt Pelko.hlp sample/hello.txt; do
  cmp -s "$shipped/$f" "$folder/$f" || fail "$f not copied"
done

echo "my phonemes" >"$folder/Phonem.txt"
rm "$folder/Pelko.hlp"
echo "shipped map" >"$shipped/Phonemap.txt"
run "$root/usr/bin/pelko" >/dev/null
[ "$(cat "$folder/Phonem.txt")" = "my phonemes" ] || fail "the user's Phonem.txt was replaced"
cmp -s "$shipped/Pelko.hlp" "$folder/Pelko.hlp" || fail "a deleted file not restored"
cmp -s "$shipped/Phonemap.txt" "$folder/Phonemap.txt" || fail "a file shipped later not added"
[ -z "$(find "$folder" -name '*.partial.*')" ] || fail "a partial copy left behind"

out="$(run XDG_DATA_HOME="$root/data" "$root/usr/bin/pelko")"
[ "$out" = "in $root/data/pelko with " ] || fail "absolute XDG_DATA_HOME: $out"
out="$(cd "$root" && run XDG_DATA_HOME=data "$root/usr/bin/pelko")"
[ "$out" = "in $folder with " ] || fail "relative XDG_DATA_HOME: $out"

mkdir -p "$root/elsewhere"
ln -s "$root/usr/bin/pelko" "$root/elsewhere/pelko"
[ "$(run "$root/elsewhere/pelko")" = "in $folder with " ] || fail "through a link"
echo "launcher passed"
