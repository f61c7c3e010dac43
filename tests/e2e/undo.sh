#!/usr/bin/env bash
# Undo and redo in the real program under Xvfb: New with a generated WAV, key three phonemes,
# undo two of them with Ctrl+Z, redo one with Ctrl+Shift+Z and one through Edit > Redo, undo
# again with the Edit menu and redo with Ctrl+Y, Save As; the Xsheet on disk is checked.
set -euo pipefail
pelko="$(realpath "$1")"
share="$(realpath "$2")"

work="$(mktemp -d /tmp/pelko-undo-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/run*.log >&2 2>/dev/null || true
  exit 1
}

for n in $(seq 200 279); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
sleep 0.3
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
unset QT_QPA_PLATFORM

activate() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window '$1'"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  sleep 0.3
}
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
typed() { xdotool type --delay 10 "$1"; sleep 0.2; }
ended() {
  local status=0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "the program did not end"
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }

cd "$work"
cp "$share/Phonem.txt" .
printf '%s\r\n' "$work/none.txt" > Pelko.ini
# Two seconds of 16-bit mono silence at 44100 Hz: 48 frames at 24 fps.
{
  printf RIFF; le32 176436; printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 44100; le32 88200
  le16 2; le16 16; printf data; le32 176400; head -c 176400 /dev/zero
} > talk.wav

"$pelko" >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
keys alt+f n
activate "New Project"
keys ctrl+a
typed "24"
keys Tab space
activate "Open PelkoXsheet File"
typed "$work/talk.wav"
keys Return
activate "New Project"
keys Return
activate "New Project"
keys a Right e Right r
keys ctrl+z ctrl+z                 # r and e go
keys ctrl+shift+z                  # e comes back
keys alt+e r                       # Edit > Redo: r comes back
keys alt+e u                       # Edit > Undo: r goes again
keys ctrl+y                        # and comes back
keys ctrl+z                        # r goes for good
keys alt+f a
activate "Save Xsheet"
typed "$work/take"
keys Return
activate "take.txt"
keys alt+f x
ended "$app"

expected="$(printf '"%s",\r\n24.000000,"Fps",\r\n48,"Frames",\r\n10,"Phonemes",\r\n2,"KeyFrames",\r\n0,1,"Open_AI",\r\n1,2,"Wide_E",\r\n' "$work/talk.wav")"
[ "$(cat take.txt)" = "$expected" ] || { cat -A take.txt >&2; fail "Xsheet after undo and redo"; }
echo "undo session passed"
