#!/usr/bin/env bash
# Auto Key in the real program under Xvfb: New with a recording made by espeak-ng, Edit > Auto
# Key from Dialogue with its text (French chosen in the Language list, or English left as the
# default), Save As; Ctrl+Z and Save As give the Xsheet saved before byte for byte; Ctrl+Y and
# Save As give the keyed one again. With the batch tool given, its Xsheet holds the same keys.
#   autokey.sh PELKO SHARE_DIR [BATCH_TOOL] [french|english]
set -euo pipefail
pelko="$(realpath "$1")"
share="$(realpath "$2")"
tool="${3:+$(realpath "$3")}"
language="${4:-french}"

session_name=autokey
source "$(dirname "$0")/session.sh"
start_display 280 359

cd "$work"
cp "$share/Phonem.txt" "$share/Phonemap.txt" .
printf '%s\r\n' "$work/none.txt" > Pelko.ini
if [ "$language" = english ]; then
  text="My brother Bob found fifty maps in the old box by the pier."
  voice=en-us
else
  text="Bonjour, je m'appelle Marie et j'aime beaucoup la musique."
  voice=fr-fr
fi
printf '%s\n' "$text" > dialogue.txt
espeak-ng -v "$voice" -w speech.wav "$text"

"$pelko" >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
new_project "$work/speech.wav"
activate "New Project"
save_as before
keys alt+e a
activate "Auto Key from Dialogue"
typed "$text"
if [ "$language" = english ]; then
  keys Tab                            # out of the text box; English is the default language
else
  keys Tab Tab Tab Tab Tab            # range, exposure, lead, keys, language
  typed "Fre"                         # French (Belgium), the first French voice
  keys Down                           # French (France)
fi
keys Return                           # OK
gone "Auto Key from"
# The progress box shows only once the job has run 400 ms: wait past that, so that a job still
# at work has its box up, and wait for the box to go.
sleep 1
gone "Auto Key"
xdotool search --onlyvisible --name "^Notice" >/dev/null 2>&1 && fail "a notice after the auto-key"
activate "before.txt"
save_as keyed
keys ctrl+z
save_as undone
keys ctrl+y
save_as redone
keys alt+f x
ended "$app"

count="$(sed -n 5p keyed.txt | cut -d, -f1)"
[ "${count:-0}" -ge 8 ] || { cat keyed.txt >&2; fail "too few keys: ${count:-none}"; }
cmp -s before.txt undone.txt || fail "the undone Xsheet differs from the one saved before"
cmp -s keyed.txt redone.txt || fail "the redone Xsheet differs from the keyed one"
grep -qx "autokey.language=$voice" Pelko-view.ini || fail "language not remembered: $(cat Pelko-view.ini)"
if [ -n "$tool" ]; then
  "$tool" speech.wav dialogue.txt --fps 24 --lang "$voice" -o batch.txt
  [ "$(tail -n +5 batch.txt)" = "$(tail -n +5 keyed.txt)" ] || fail "the batch tool keyed otherwise"
fi
echo "auto-key session passed"
