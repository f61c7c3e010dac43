#!/usr/bin/env bash
# Recordings from other tools into the editor and keys out to the animation tools: New with an
# ffmpeg-style WAVE (a LIST chunk) through the convert question, key three phonemes, export a
# Moho switch file, Save As, quit; start again, New with a FLAC of the same speech through the
# question, import the switch file, Save As, quit. Both Xsheets must hold the same keys.
set -euo pipefail
pelko="$(realpath "$1")"
share="$(realpath "$2")"
writeRecordings="$(realpath "$3")"
source "$(dirname "$0")/session.sh"
start_display 120 199

cd "$work"
cp "$share/Phonem.txt" .
"$writeRecordings" "$work"   # talk.wav (LIST chunk) and talk.flac: two seconds, 48 frames at 24 fps

# New Project with a recording the clip refuses: its notice, then Yes to the conversion.
new_project_converting() {
  new_project "$1"
  activate "Notice"                # Wave function Error!!
  keys Return
  activate "Yes or No"             # Convert NAME to a 16-bit PCM WAVE copy ...?
  keys Return
  activate "New Project"
}

"$pelko" >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "Notice"                  # first start: the settings file is created
keys Return
activate "No Project"
new_project_converting "$work/talk.wav"
keys a Right e Right r
keys alt+f m                       # Export Moho Switch...
activate "Export Moho Switch"
keys ctrl+a
typed "$work/talk.dat"
keys Return
activate "New Project"
save_as take1
keys alt+f x
ended "$app"

# A fresh start: a new project of the FLAC takes the keys from the switch file.
"$pelko" >"$work/run2.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
new_project_converting "$work/talk.flac"
keys alt+f i                       # Import Moho Switch...
activate "Yes or No"               # the new project counts as changed
keys Return
activate "Import Moho Switch"
typed "$work/talk.dat"
keys Return
activate "New Project"
save_as take2
keys alt+f x
ended "$app"

[ "$(cat talk.dat)" = "$(printf 'MohoSwitch1\n1 AI\n2 E\n3 rest')" ] || { cat -A talk.dat >&2; fail "switch file"; }
for copy in talk.wav.pelko.wav talk.flac.pelko.wav; do
  [ "$(head -c 4 "$copy")" = "RIFF" ] || fail "$copy is no WAVE file"
  [ "$(stat -c %s "$copy")" -eq $((44 + 2 * 88200)) ] || fail "$copy size $(stat -c %s "$copy")"
done
cmp -s <(tail -c +45 talk.wav.pelko.wav) <(tail -c +45 talk.flac.pelko.wav) || fail "the copies' samples differ"
keysOf() { tail -n +2 "$1"; }
expected="$(printf '24.000000,"Fps",\r\n48,"Frames",\r\n10,"Phonemes",\r\n3,"KeyFrames",\r\n0,1,"Open_AI",\r\n1,2,"Wide_E",\r\n2,0,"Rest",\r\n')"
[ "$(keysOf take1.txt)" = "$expected" ] || { cat -A take1.txt >&2; fail "first Xsheet"; }
[ "$(keysOf take2.txt)" = "$expected" ] || { cat -A take2.txt >&2; fail "imported Xsheet"; }
[ "$(head -n 1 take2.txt)" = "$(printf '"%s",\r' "$work/talk.flac.pelko.wav")" ] || fail "second wave line: $(head -n 1 take2.txt)"
echo "end-to-end exchange session passed"
