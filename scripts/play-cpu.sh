#!/usr/bin/env bash
# The real program playing under Xvfb: opens a 14 s project whose keys blend on every frame
# (24 fps), starts Play from Begining to End with a click, and prints the CPU of the program and
# of the X server over 10 s of the play, each as % of one core, beside both idle before the play,
# and each of the program's threads with its wakeups.
# Usage: scripts/play-cpu.sh [pelko binary] (default: build/pelko). Sound goes to SDL's dummy
# driver unless SDL_AUDIODRIVER is set; PLAYCPU_BLEND=0 plays keys that never blend (the ticks'
# own floor), PLAYCPU_SHOT=file.png takes a screenshot during the play. To account for the CPU
# (each adds its own cost to the figures): PLAYCPU_PERF=file.data records the main thread's call
# graphs over the play with perf (read with perf report -i), PLAYCPU_STAT=file counts its context
# switches, migrations and page faults with perf stat, PLAYCPU_STRACE=file counts every thread's
# system calls over the play into file and traces 0.1 s of the main thread's into file.turns.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
pelko="$(realpath "${1:-$top/build/pelko}")"
seconds=10

work="$(mktemp -d /tmp/pelko-playcpu-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }

cd "$work"
cp "$top/share/Phonem.txt" .
# 14 s of 16-bit mono noise at 44100 Hz: 336 frames at 24 fps, a key every 6 frames.
bytes=$((44100 * 2 * 14))
{
  printf RIFF; le32 $((bytes + 36)); printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 44100
  le32 88200; le16 2; le16 16; printf data; le32 "$bytes"; head -c "$bytes" /dev/urandom
} >clip.wav
names=(Rest Open_AI Wide_E Round_O)
# PLAYCPU_BLEND=0 gives every key the same phoneme: nothing to draw after the first tick.
step=$([ "${PLAYCPU_BLEND:-1}" = 0 ] && echo 0 || echo 1)
{
  printf '"%s",\r\n24.000000,"Fps",\r\n336,"Frames",\r\n10,"Phonemes",\r\n56,"KeyFrames",\r\n' \
    "$work/clip.wav"
  for ((f = 0; f < 336; f += 6)); do
    p=$((1 + (f / 6 * step) % 3))
    printf '%d,%d,"%s",\r\n' "$f" "$p" "${names[$p]}"
  done
} >play.txt

for n in $(seq 120 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
pids+=($xserver)
export DISPLAY="$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

window() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window '$1'"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  sleep 0.5
  echo "$id"
}

"$pelko" >"$work/run.log" 2>&1 &
app=$!
pids+=($app)
window "Notice" >/dev/null # first start: the settings file is created
xdotool key Return
# Typed text is sometimes lost on a loaded machine: the open is tried again.
main=""
for _ in 1 2 3; do
  window "No Project" >/dev/null
  xdotool key alt+f o
  window "Open Project File" >/dev/null
  xdotool type --delay 20 "$work/play.txt"
  sleep 0.3
  xdotool key Return
  window "Notice" >/dev/null # the wave file is loaded, or the open failed
  xdotool key Return
  sleep 0.5
  main="$(xdotool search --onlyvisible --name "^play.txt" 2>/dev/null | head -1 || true)"
  [ -n "$main" ] && break
done
[ -n "$main" ] || fail "the project did not open"
main="$(window "play.txt")"

# CPU time in ns of every thread of a process (threads that end meanwhile are not counted).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
# One line per thread: id, CPU time in ns, wakeups (voluntary switches), name.
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    printf '%s %s %s %s\n' "${t##*/}" "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null || echo 0)" \
      "$(tr ' ' _ <"$t/comm" 2>/dev/null || echo gone)"
  done
}
measure() {
  local a0 x0 a1 x1
  played=0
  threads "$app" >"$work/threads0"
  a0=$(cpu_ns "$app")
  x0=$(cpu_ns "$xserver")
  sleep "$1"
  a1=$(cpu_ns "$app")
  x1=$(cpu_ns "$xserver")
  threads "$app" >"$work/threads1"
  awk -v a="$a0" -v a1="$a1" -v x="$x0" -v x1="$x1" -v s="$1" -v what="$2" \
    'BEGIN { printf "%-6s program %5.2f%%   X server %5.2f%%   (of a core, over %d s)\n", what, (a1 - a) / s / 1e7, (x1 - x) / s / 1e7, s }'
  # The threads that used any CPU, with their wakeups a second.
  awk -v s="$1" 'NR == FNR { cpu[$1] = $2; woke[$1] = $3; next }
    { d = $2 - cpu[$1]; if (d > 0) printf "         thread %-16s %5.2f%%   %6.0f wakeups/s\n", $4, d / s / 1e7, ($3 - woke[$1]) / s }' \
    "$work/threads0" "$work/threads1"
  played=$((a1 - a0))
}
measure 3 idle
# The P toggle of the command bar: its centre in the window (the layout of the command bar).
xdotool mousemove --window "$main" 54 33 click 1
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "the program ended"
[ -n "${PLAYCPU_SHOT:-}" ] && import -window root "$PLAYCPU_SHOT"
perfpid=""
if [ -n "${PLAYCPU_PERF:-}" ]; then
  perf record -F 10000 --call-graph dwarf,16384 -t "$app" -o "$PLAYCPU_PERF" -- sleep "$seconds" \
    >/dev/null 2>&1 &
  perfpid=$!
fi
if [ -n "${PLAYCPU_STAT:-}" ]; then
  perf stat -e task-clock,context-switches,cpu-migrations,page-faults -t "$app" -o "$PLAYCPU_STAT" \
    -- sleep "$seconds" >/dev/null 2>&1 &
  perfpid=$!
fi
if [ -n "${PLAYCPU_STRACE:-}" ]; then
  timeout -s INT 0.1 strace -tt -T -p "$app" -o "$PLAYCPU_STRACE.turns" >/dev/null 2>&1 || true
  timeout -s INT "$seconds" strace -c -f -p "$app" -o "$PLAYCPU_STRACE" >/dev/null 2>&1 &
  perfpid=$!
fi
measure "$seconds" play
[ -n "$perfpid" ] && wait "$perfpid"
# A play wakes the program a thousand times a second: no CPU at all means no play ran.
[ "$played" -gt 0 ] || fail "the play did not start"
xdotool key --window "$main" alt+f x 2>/dev/null || true
