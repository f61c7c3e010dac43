#!/usr/bin/env bash
# A new user's session with the real program: a real window under Xvfb with a window manager,
# driven by key presses. New with a generated WAV, key three phonemes, Save As, quit, start
# again, Open, change a key, Save, quit; the Xsheet on disk is checked after each save.
# A third argument runs the program under that locale (a decimal-comma one: the Xsheet must
# come out the same), built with localedef when the machine has none.
set -euo pipefail
pelko="$(realpath "$1")"
share="$(realpath "$2")"
run_locale="${3:-}"

# No dot in the folder: Save As appends ".txt" only to a path without one.
work="$(mktemp -d /tmp/pelko-e2e-XXXXXX)"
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

if [ -n "$run_locale" ]; then
  if ! locale -a 2>/dev/null | grep -qix "$(echo "$run_locale" | sed 's/UTF-8/utf8/I')"; then
    mkdir -p "$work/locales"
    localedef -i "${run_locale%%.*}" -f UTF-8 "$work/locales/$run_locale" >/dev/null 2>&1 || true
    export LOCPATH="$work/locales"
  fi
  if [ "$(LC_ALL="$run_locale" locale -k decimal_point 2>/dev/null)" != 'decimal_point=","' ]; then
    echo "SKIP: no decimal-comma locale $run_locale and localedef could not build one"
    exit 77
  fi
fi
# The program alone runs under the chosen locale.
start_pelko() {
  if [ -n "$run_locale" ]; then
    LC_ALL="$run_locale" exec "$pelko"
  else
    exec "$pelko"
  fi
}

for n in $(seq 120 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
sleep 0.3
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
unset QT_QPA_PLATFORM

# Waits for a visible window whose caption starts with "$1" (the window manager's caption adds
# " — Pelko", which the pattern cannot match across) and makes it the active one.
activate() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window '$1' among: $(wmctrl -l 2>&1 | tr "\n" ";")"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  sleep 0.3
}

keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
typed() { xdotool type --delay 10 "$1"; sleep 0.2; }

# Waits for the program to end and checks its exit status.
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
# Two seconds of 16-bit mono noise at 44100 Hz: 48 frames at 24 fps.
{
  printf RIFF; le32 176436; printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 44100; le32 88200
  le16 2; le16 16; printf data; le32 176400; head -c 176400 /dev/urandom
} > talk.wav

start_pelko >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "Notice"          # first start: the settings file is created
keys Return
activate "No Project"
keys alt+f n
activate "New Project"
keys ctrl+a
typed "24"                         # frames per second
keys Tab space                     # Load Wave
activate "Open PelkoXsheet File"
typed "$work/talk.wav"
keys Return
activate "New Project"
keys Return                        # OK
activate "New Project"
keys a Right e Right r
keys alt+f a
activate "Save Xsheet"
typed "$work/take1"
keys Return
activate "take1.txt"
keys alt+f x
ended "$app"

expected="$(printf '"%s",\r\n24.000000,"Fps",\r\n48,"Frames",\r\n10,"Phonemes",\r\n3,"KeyFrames",\r\n0,1,"Open_AI",\r\n1,2,"Wide_E",\r\n2,0,"Rest",\r\n' "$work/talk.wav")"
[ "$(cat take1.txt)" = "$expected" ] || { cat -A take1.txt >&2; fail "first Xsheet"; }
[ "$(head -n 1 Pelko.ini)" = "$work/take1.txt" ] || fail "settings line: $(head -n 1 Pelko.ini)"

start_pelko >"$work/run2.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
keys alt+f o
activate "Open Project File"
typed "$work/take1.txt"
keys Return
activate "Notice"          # loading the wav file
keys Return
activate "take1.txt"
keys Delete                        # frame 0 loses its key; frames 1 and 2 came from the file
keys alt+f s
activate "Notice"          # Saved
keys Return
activate "take1.txt"
keys alt+f x
ended "$app"

expected="$(printf '"%s",\r\n24.000000,"Fps",\r\n48,"Frames",\r\n10,"Phonemes",\r\n2,"KeyFrames",\r\n1,2,"Wide_E",\r\n2,0,"Rest",\r\n' "$work/talk.wav")"
[ "$(cat take1.txt)" = "$expected" ] || { cat -A take1.txt >&2; fail "second Xsheet"; }
echo "end-to-end session passed${run_locale:+ under $run_locale}"
