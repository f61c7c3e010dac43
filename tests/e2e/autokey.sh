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

work="$(mktemp -d /tmp/pelko-autokey-XXXXXX)"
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

for n in $(seq 280 359); do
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
# Waits until no visible window's caption starts with "$1".
gone() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window '$1' stayed"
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
save_as() {
  keys alt+f a
  activate "Save Xsheet"
  typed "$work/$1"
  keys Return
  activate "$1.txt"
}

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
keys alt+f n
activate "New Project"
keys ctrl+a
typed "24"
keys Tab space
activate "Open PelkoXsheet File"
typed "$work/speech.wav"
keys Return
activate "New Project"
keys Return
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
