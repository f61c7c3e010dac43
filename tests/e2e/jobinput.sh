#!/usr/bin/env bash
# Keys typed while a job starts wait for it: in the real program under Xvfb, File > Save typed
# 150 ms after Auto Key starts on a long recording (before its progress box shows) must not
# save the track from before the keys land. The Xsheet is removed first, so a save in the
# middle of the job shows as a notice while the job runs or an Xsheet without keys; a save
# after the job, or none, passes.
#   jobinput.sh PELKO SHARE_DIR
set -euo pipefail
pelko="$(realpath "$1")"
share="$(realpath "$2")"

session_name=jobinput
source "$(dirname "$0")/session.sh"
start_display 360 439

cd "$work"
cp "$share/Phonem.txt" "$share/Phonemap.txt" .
printf '%s\r\n' "$work/none.txt" > Pelko.ini
sentence="My brother Bob found fifty maps in the old box by the pier, and he kept them all."
text="$sentence $sentence $sentence $sentence $sentence $sentence"
# About 30 s of speech: its auto-key runs well past 150 ms on any machine.
espeak-ng -v en-us -w speech.wav "$text"

"$pelko" >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
new_project "$work/speech.wav"
activate "New Project"
save_as before
rm before.txt
keys alt+e a
activate "Auto Key from Dialogue"
typed "$text"
keys Tab                              # out of the text box
xdotool key --clearmodifiers Return
sleep 0.15
xdotool key --clearmodifiers alt+f s
# Until the job's windows are gone, a notice can only be the save's "Saved" in the middle of it.
for _ in $(seq 300); do
  xdotool search --onlyvisible --name "^Auto Key" >/dev/null 2>&1 || break
  xdotool search --onlyvisible --name "^Notice" >/dev/null 2>&1 &&
    fail "Save typed as the job started was handled in the middle of it"
  sleep 0.1
done
gone "Auto Key"
sleep 0.5
# Typed ahead, the save may come once the job is done: then it holds the keys.
if [ -e before.txt ]; then
  count="$(sed -n 5p before.txt | cut -d, -f1)"
  [ "${count:-0}" -ge 8 ] || fail "the save typed as the job started kept the track from before it"
  activate "Notice"                   # Saved
  keys Return
fi
activate "before.txt"
keys alt+f s
activate "Notice"                     # Saved
keys Return
count="$(sed -n 5p before.txt | cut -d, -f1)"
[ "${count:-0}" -ge 8 ] || fail "too few keys: ${count:-none}"
keys alt+f x
ended "$app"
echo "job input session passed"
