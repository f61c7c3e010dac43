# Shared by the end-to-end sessions (sourced): a private Xvfb display with a window manager,
# and helpers that drive the real window with xdotool. Sets $work, a fresh folder without a dot
# in its name, and removes it at exit.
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
