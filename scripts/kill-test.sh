#!/usr/bin/env bash
# Kills saves with SIGKILL and checks what they leave: 50 kills while a 129,600-key project is
# saved over and over with the program's own writer, and 50 kills of the real program (under
# Xvfb) while it exits and writes Pelko.ini. After each kill the folder must hold the old or the
# new file whole and nothing else. Usage: scripts/kill-test.sh [runs per part]. Not part of CI.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-50}"
build="$top/build/release"
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target save_loop pelko >/dev/null
saver="$build/tests/save_loop"
# PELKO_PROGRAM runs another build of the program (a slower ASan build widens the exit).
pelko="${PELKO_PROGRAM:-$build/pelko}"
phonemes="$top/share/Phonem.txt"

session_name=kill
source "$top/tests/e2e/session.sh"

# A random pause of 0 to $1 milliseconds.
pause() { sleep "$(printf '0.%03d' $((RANDOM % $1)))"; }

# Kills during saves.
torn=0
clutter=0
for i in $(seq "$runs"); do
  folder="$work/save$i"
  mkdir "$folder"
  "$saver" "$phonemes" "$folder/take.txt" prepare
  "$saver" "$phonemes" "$folder/take.txt" loop &
  saver_pid=$!
  pause 400
  kill -9 "$saver_pid"
  wait "$saver_pid" 2>/dev/null || true
  names="$(ls -A "$folder")"
  if [ "$names" != "take.txt" ]; then
    clutter=$((clutter + 1))
    echo "save run $i left: $(echo "$names" | tr '\n' ' ')"
  fi
  "$saver" "$phonemes" "$folder/take.txt" check || {
    torn=$((torn + 1))
    echo "save run $i: take.txt is neither version whole"
  }
  rm -rf "$folder"
done
echo "kills during a save: $runs runs, $torn torn, $clutter with another file in the folder"

# Kills of the real program while it exits.
exit_torn=0
exit_clutter=0
exit_runs=0
ended_first=0
# The kill falls 25 to 25 + this many milliseconds after xdotool starts sending the Exit keys:
# sending takes about 45 ms here and the exit ends about 5 ms later.
exit_pause="${PELKO_KILL_EXIT_MS:-25}"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v openbox >/dev/null; then
  start_display 120 199
  folder="$work/exit"
  mkdir "$folder"
  cp "$phonemes" "$folder/"
  cd "$folder"
  # Starts the program and makes its window the active one; false when no window came.
  start() {
    "$pelko" >/dev/null 2>&1 &
    app=$!
    local id
    id="$(window "(No Project|Notice)" 100)"
    [ -n "$id" ] || return 1
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.2
  }
  # The first start creates the settings file behind a notice; a whole exit gives the content.
  start || { echo "kills at exit: no window"; exit 1; }
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool key --clearmodifiers alt+f x
  wait "$app" || true
  expected="$work/Pelko.ini.expected"
  cp Pelko.ini "$expected"
  for i in $(seq "$runs"); do
    if ! start; then
      echo "exit run $i: no window"
      kill -9 "$app" 2>/dev/null || true
      continue
    fi
    xdotool key --clearmodifiers alt+f x &
    sender=$!
    sleep 0.025
    pause "$exit_pause"
    # A program already ended (a zombie) was not killed mid-exit: counted apart.
    if [ "$(awk '{print $3}' "/proc/$app/stat" 2>/dev/null || echo Z)" = Z ]; then
      ended_first=$((ended_first + 1))
    fi
    kill -9 "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    wait "$sender" 2>/dev/null || true
    exit_runs=$((exit_runs + 1))
    names="$(ls -A "$folder" | grep -v -x -e Phonem.txt -e Pelko.ini -e Pelko-view.ini || true)"
    if [ -n "$names" ]; then
      exit_clutter=$((exit_clutter + 1))
      echo "exit run $i left: $(echo "$names" | tr '\n' ' ')"
      rm -f $names
    fi
    if ! cmp -s Pelko.ini "$expected"; then
      exit_torn=$((exit_torn + 1))
      echo "exit run $i: Pelko.ini is not whole"
    fi
  done
  cd "$top"
  echo "kills at exit: $exit_runs runs ($ended_first had ended before the kill), $exit_torn torn," \
    "$exit_clutter with another file in the folder"
else
  echo "kills at exit: skipped (needs Xvfb, xdotool and openbox)"
fi
[ $((torn + clutter + exit_torn + exit_clutter)) -eq 0 ]
