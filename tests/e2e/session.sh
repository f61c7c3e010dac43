# Shared by the sessions that drive the real program (sourced): a fresh folder, a private Xvfb
# display with a window manager, and helpers that drive the real window with xdotool.
# Sourcing sets $work, a fresh folder named /tmp/pelko-NAME-XXXXXX (NAME is $session_name, "e2e"
# when unset; no dot in it: Save As appends ".txt" only to a path without one), and $pids, whose
# processes are killed at exit before the folder goes. A script with more to undo at exit sets
# its own trap that calls stop_programs and remove_work.
work="$(mktemp -d "/tmp/pelko-${session_name:-e2e}-XXXXXX")"
pids=()
stop_programs() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
remove_work() { rm -rf "$work"; }
trap 'stop_programs; remove_work' EXIT

fail() {
  echo "FAIL: $*" >&2
  cat "$work"/run*.log >&2 2>/dev/null || true
  exit 1
}

# Starts Xvfb on the first free display from $1 to $2, waits for it, starts openbox, and leaves
# the programs started after it to the real display.
start_display() {
  local n display=""
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || fail "no free display from :$1 to :$2"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY="$display"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
  sleep 0.3
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
  unset QT_QPA_PLATFORM
}

# The id of a visible window whose caption starts with "$1" (the window manager's caption adds
# " — Pelko", which the pattern cannot match across), waiting up to $2 tenths of a second; empty
# when none came.
window() {
  local id=""
  for _ in $(seq "$2"); do
    id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# Waits for the window whose caption starts with "$1" and makes it the active one.
activate() {
  local id
  id="$(window "$1" 100)"
  [ -n "$id" ] || fail "no window '$1' among: $(wmctrl -l 2>&1 | tr "\n" ";")"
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

# Waits for the program $1 to end and checks its exit status.
ended() {
  local status=0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "the program did not end"
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}

# Exit from the window with no project, then as ended.
quit() {
  activate "No Project"
  keys alt+f x
  ended "$1"
}

# File > New at 24 frames per second with the recording $1, up to OK.
new_project() {
  keys alt+f n
  activate "New Project"
  keys ctrl+a
  typed "24"                       # frames per second
  keys Tab space                   # Load Wave
  activate "Open PelkoXsheet File"
  typed "$1"
  keys Return
  activate "New Project"
  keys Return                      # OK
}

# File > Save As to $work/$1, waiting for the window to show the new name.
save_as() {
  keys alt+f a
  activate "Save Xsheet"
  typed "$work/$1"
  keys Return
  activate "$1.txt"
}

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }

# Two seconds of 16-bit mono at 44100 Hz (48 frames at 24 fps), the samples read from $1.
two_second_wave() {
  printf RIFF; le32 176436; printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 44100; le32 88200
  le16 2; le16 16; printf data; le32 176400; head -c 176400 "$1"
}
