#!/usr/bin/env bash
# pelko-autokey on espeak-ng recordings: the editor's reader finds the keys AutoKey gives.
set -euo pipefail
eval="$1" cli="$2" share="$3" dir="$4"
rm -rf "$dir"
"$eval" make "$dir/en" ci >/dev/null
"$eval" make "$dir/de" languages-ci >/dev/null

# Phonem.txt and Phonemap.txt from the working folder.
cp "$share/Phonem.txt" "$share/Phonemap.txt" "$dir/en/"
(cd "$dir/en" && "$cli" clip0.wav clip0.txt --fps 25 -o whole.txt --times 2>times.txt)
grep -Eq '^cpu [0-9]+\.[0-9]+$' "$dir/en/times.txt"
"$eval" xsheet "$dir/en/whole.txt" "$dir/en/clip0.wav" "$dir/en/clip0.txt" "$share" 25

# A range, a lead and twos, the tables from --phonemes.
"$cli" "$dir/en/clip1.wav" "$dir/en/clip1.txt" --fps 24 -o "$dir/en/part.txt" --range 10:60 \
  --lead 1 --on 2 --phonemes "$share"
"$eval" xsheet "$dir/en/part.txt" "$dir/en/clip1.wav" "$dir/en/clip1.txt" "$share" 24 \
  --range 10:60 --lead 1 --on 2

# German through espeak-ng's phonemizer.
"$cli" "$dir/de/clip0.wav" "$dir/de/clip0.txt" --fps 25 --lang de -o "$dir/de/de.txt" \
  --phonemes "$share"
"$eval" xsheet "$dir/de/de.txt" "$dir/de/clip0.wav" "$dir/de/clip0.txt" "$share" 25 --lang de

# A table without WQ: those phones are skipped, reported, and never keyed.
mkdir -p "$dir/nowq"
grep -v ' WQ ' "$share/Phonem.txt" | sed '1s/.*/9/' >"$dir/nowq/Phonem.txt"
cp "$share/Phonemap.txt" "$dir/nowq/"
"$cli" "$dir/en/clip1.wav" "$dir/en/clip1.txt" --fps 25 -o "$dir/nowq/out.txt" \
  --phonemes "$dir/nowq" 2>"$dir/nowq/err.txt"
grep -q "WQ is not in" "$dir/nowq/err.txt"
if grep -q "Small_WQ" "$dir/nowq/out.txt"; then exit 1; fi
grep -q "Phonemes" "$dir/nowq/out.txt"

# Failures: one line naming the cause, non-zero status.
if "$cli" "$dir/en/clip0.wav" "$dir/en/clip0.txt" --fps 25 --lang xx-nowhere -o "$dir/x.txt" \
     --phonemes "$share" 2>"$dir/err.txt"; then exit 1; fi
[ "$(wc -l <"$dir/err.txt")" -eq 1 ]
grep -q "xx-nowhere" "$dir/err.txt"
if "$cli" "$dir/missing.wav" "$dir/en/clip0.txt" --fps 25 -o "$dir/x.txt" --phonemes "$share" \
     2>"$dir/err.txt"; then exit 1; fi
[ "$(wc -l <"$dir/err.txt")" -eq 1 ]
grep -q "missing.wav" "$dir/err.txt"
[ ! -e "$dir/x.txt" ]
echo "pelko-autokey: all checks passed"
