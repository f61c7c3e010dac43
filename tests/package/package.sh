#!/usr/bin/env bash
# The Debian package as a new user meets it. Builds the program the plain way on a tree where
# GoogleTest and Google Benchmark cannot be found, validates the desktop entry and the AppStream
# file, makes the .deb, installs it into this machine, and starts the installed launcher in a
# real window (Xvfb with a window manager) with a fresh HOME: the per-user folder gets the
# shipped files, the phoneme file loads, and a second start keeps the user's own Phonem.txt.
# Usage: package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top="$(realpath "$1")"
build="$2"
mkdir -p "$build"
build="$(realpath "$build")"

work="$(mktemp -d /tmp/pelko-package-XXXXXX)"
pids=()
installed_before=0
dpkg-query -W -f='${Status}' pelko 2>/dev/null | grep -q "install ok installed" && installed_before=1
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 "$@"; }
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # Leave the machine as it was: a Pelko the user had installed stays.
  if [ "$installed_before" -eq 0 ] && dpkg-query -W pelko >/dev/null 2>&1; then
    apt_get remove -y -qq pelko >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  cat "$work"/run*.log >&2 2>/dev/null || true
  exit 1
}

# The plain build of the issue's command, with the test libraries out of reach.
cmake -S "$top" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "plain configure"; }
cmake --build "$build" -j"$(nproc)" --target pelko >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "plain build of pelko"; }

rm -f "$build"/pelko_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$build"/pelko_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libsdl2-2.0-0; do
  [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done

apt_get install -y -qq --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install $deb"; }
launcher="$(command -v pelko)" || fail "no pelko on the PATH"
[ "$launcher" = /usr/bin/pelko ] || fail "pelko on the PATH is $launcher"
desktop-file-validate /usr/share/applications/org.pelko.Pelko.desktop || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/org.pelko.Pelko.metainfo.xml || fail "metainfo"
[ -f /usr/share/icons/hicolor/scalable/apps/pelko.svg ] || fail "no icon"

# The installed batch auto-key finds its phone set, model and voices: key the sample.
printf 'Hello! I am Pelko. Watch my lips move.\n' >"$work/hello-text.txt"
(cd "$work" && pelko-autokey /usr/share/pelko/sample/hello.wav hello-text.txt --fps 24 \
  --phonemes /usr/share/pelko -o "$work/hello-keys.txt") >"$work/autokey.log" 2>&1 ||
  { cat "$work/autokey.log" >&2; fail "installed pelko-autokey"; }
grep -q '"KeyFrames",' "$work/hello-keys.txt" || fail "pelko-autokey wrote no Xsheet"

for n in $(seq 200 299); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
unset QT_QPA_PLATFORM XDG_DATA_HOME
export SDL_AUDIODRIVER=dummy
export HOME="$work/home"
mkdir -p "$HOME"
folder="$HOME/.local/share/pelko"

# The id of a visible window whose caption starts with $1, waiting up to $2 tenths of a second.
window() {
  local id=""
  for _ in $(seq "$2"); do
    id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
activate() {
  local id
  id="$(window "$1" 100)"
  [ -n "$id" ] || fail "no window '$1' among: $(wmctrl -l 2>&1 | tr "\n" ";")"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  sleep 0.3
}
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
quit() {
  activate "No Project"
  keys alt+f x
  local status=0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "the editor did not end"
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}
shipped_files() { (cd "$1" && find . -type f | sort); }

# First start: the one notice is the settings file being created, which the editor does only
# once the phoneme file has loaded, so Pelko.ini appears before the window closes.
(cd / && pelko) >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
activate "Notice"
[ "$(shipped_files "$folder")" = "$(shipped_files /usr/share/pelko)" ] ||
  fail "the per-user folder holds: $(shipped_files "$folder" | tr "\n" " ")"
keys Return
activate "No Project"
[ -f "$folder/Pelko.ini" ] || fail "no Pelko.ini at start-up: the phoneme file did not load"
[ -z "$(window Notice 10)" ] || fail "a second notice"
quit "$app"

# The user's own phoneme file survives the next start, which shows no notice at all.
sed -i 's/ Rest / Rest_mine /' "$folder/Phonem.txt"
cp "$folder/Phonem.txt" "$work/mine.txt"
rm "$folder/sample/hello.txt"
(cd / && pelko) >"$work/run2.log" 2>&1 &
app=$!
pids+=($app)
activate "No Project"
[ -z "$(window Notice 10)" ] || fail "a notice on the second start"
cmp -s "$folder/Phonem.txt" "$work/mine.txt" || fail "the user's Phonem.txt was replaced"
cmp -s "$folder/sample/hello.txt" /usr/share/pelko/sample/hello.txt || fail "a missing file not restored"
# Ctrl+plus doubles the sheet and the window grows to hold it; the choice outlives the run.
width() { xdotool getwindowgeometry "$(window "No Project" 10)" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
before="$(width)"
keys ctrl+plus
after="$(width)"
[ "$after" -ge $((2 * 695)) ] && [ "$after" -gt "$before" ] || fail "Ctrl+plus: width $before -> $after"
quit "$app"
grep -qx "zoom=2" "$folder/Pelko-view.ini" || fail "the zoom was not remembered"
echo "package check passed: $(basename "$deb")"
