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

source "$(dirname "$0")/session.sh"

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

start_display 120 199

cd "$work"
cp "$share/Phonem.txt" .
two_second_wave /dev/urandom > talk.wav   # noise: 48 frames at 24 fps

start_pelko >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "Notice"          # first start: the settings file is created
keys Return
activate "No Project"
new_project "$work/talk.wav"
activate "New Project"
keys a Right e Right r
save_as take1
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
