#!/bin/bash
# Makes the golden tests' recorded games again (after a change of the game's
# rules, which the golden tests report as a replay that differs) and writes
# the outcome of their headless replay beside them.
#   scripts/make-golden-recordings.sh [BUILD_DIR]     (default build/asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/asan}" && pwd)
golden=$root/tests/replay/golden
data=$build/data   # the data files of that build
export ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$data"
# The short game is played at the max frame rate, the others at the display's:
# the golden tests replay all three at the display's.
for game in short long breaks; do
    rate=""
    [ "$game" = short ] && rate=max
    "$build/tests/tumbaroo_make_recording" "$game" "$golden/$game.rec" $rate 2>/dev/null
    "$build/tumbaroo" --replay "$golden/$game.rec" --headless \
        --replay-sounds "$golden/$game.sounds" >"$golden/$game.out" 2>/dev/null
    echo "$game: $(head -2 "$golden/$game.out" | tr '\n' ' ')"
done
