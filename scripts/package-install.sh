#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it on this
# machine with dpkg -i and starts the installed game (/usr/games/tumbaroo) from
# a directory of its own, on a virtual display when there is no DISPLAY. The
# game must open its window and show its screens; a screenshot of it is kept
# in build/package-install.png. Then the game is closed and the package
# removed again, unless --keep is given (or it was installed before).
#
#   scripts/package-install.sh [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
keep=0
[ "${1:-}" = "--keep" ] && keep=1

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

make package
version=$(sed -n 's/^project(Tumbaroo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="build/tumbaroo_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no package $deb"; exit 1; }
echo "== lintian $deb"
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'root privileges' || true

was_installed=0
dpkg-query -W -f='${Status}' tumbaroo 2>/dev/null | grep -q "install ok installed" && was_installed=1
echo "== dpkg -i $deb"
if ! $SUDO dpkg -i "$deb"; then
  echo "== installing the missing dependencies"
  $SUDO apt-get install -f -y -q --no-install-recommends
fi
dpkg-query -W -f='${Status}' tumbaroo | grep -q "install ok installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/tumbaroo-package-XXXXXX")
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
  if [ "$keep" -eq 0 ] && [ "$was_installed" -eq 0 ]; then
    echo "== dpkg -r tumbaroo"
    $SUDO dpkg -r tumbaroo >/dev/null
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -1 "$work/display")"
  # Nor, most likely, a sound card: the dummy driver keeps the game from
  # reporting that it has none.
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
fi

echo "== starting /usr/games/tumbaroo on $DISPLAY"
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config" \
  exec /usr/games/tumbaroo >"$work/game.log" 2>&1) &
game_pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Tumbaroo v1\.0$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  cat "$work/game.log"
  echo "the installed game opened no window"
  exit 1
fi
sleep 5  # logo and splash, then the menu
import -window "$window" build/package-install.png
xdotool windowfocus "$window" key Escape  # the menu's Esc quits
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
  echo "the installed game did not quit on Esc"
  exit 1
fi
wait "$game_pid" && code=0 || code=$?
game_pid=""
[ "$code" -eq 0 ] || { cat "$work/game.log"; echo "the installed game ended with $code"; exit 1; }
echo "the installed game ran (screenshot: build/package-install.png) and quit cleanly"
