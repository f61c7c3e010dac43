#!/usr/bin/env bash
# Undo and redo in the real program under Xvfb: New with a generated WAV, key three phonemes,
# undo two of them with Ctrl+Z, redo one with Ctrl+Shift+Z and one through Edit > Redo, undo
# again with the Edit menu and redo with Ctrl+Y, Save As; the Xsheet on disk is checked.
set -euo pipefail
pelko="$(realpath "$1")"
share="$(realpath "$2")"

session_name=undo
source "$(dirname "$0")/session.sh"
start_display 200 279

cd "$work"
cp "$share/Phonem.txt" .
printf '%s\r\n' "$work/none.txt" > Pelko.ini
two_second_wave /dev/zero > talk.wav      # silence: 48 frames at 24 fps

"$pelko" >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
new_project "$work/talk.wav"
activate "New Project"
keys a Right e Right r
keys ctrl+z ctrl+z                 # r and e go
keys ctrl+shift+z                  # e comes back
keys alt+e r                       # Edit > Redo: r comes back
keys alt+e u                       # Edit > Undo: r goes again
keys ctrl+y                        # and comes back
keys ctrl+z                        # r goes for good
save_as take
keys alt+f x
ended "$app"

expected="$(printf '"%s",\r\n24.000000,"Fps",\r\n48,"Frames",\r\n10,"Phonemes",\r\n2,"KeyFrames",\r\n0,1,"Open_AI",\r\n1,2,"Wide_E",\r\n' "$work/talk.wav")"
[ "$(cat take.txt)" = "$expected" ] || { cat -A take.txt >&2; fail "Xsheet after undo and redo"; }
echo "undo session passed"
