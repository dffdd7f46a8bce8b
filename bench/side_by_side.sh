#!/usr/bin/env bash
# The real game under Xvfb, measured from the outside, beside the same game
# with the old pacing (--fps max) on a second display in the same run.
#
#   bench/side_by_side.sh [BUILD_DIR]          (default: build, the release build)
#
# For each game, printed per phase: CPU of the game and of its X server per
# second, and the frames that reached the window per second:
#   menu   the main menu, mouse still
#   play   a clown in flight (a click every second sends the next one), the mouse
#          moving back and forth at $TUMBAROO_BENCH_MOVE_HZ moves a second
#   pause  the paused game
# then the input-to-screen latency (200 small mouse moves one at a time, the
# seesaw's strip read until it changes; median and p90) and the time from exec
# to the first drawn frame (first start with an empty cache, then a later
# start). The last column is the ratio of the two games.
#
# Environment: TUMBAROO_OLD_GAME (default: the same executable) and
# TUMBAROO_OLD_ARGS (default: --fps max) give the game to compare with;
# TUMBAROO_BENCH_SECONDS the length of each phase (default 10).
set -euo pipefail

build="$(realpath "${1:-build}")"
game="$build/tumbaroo"
old_game="${TUMBAROO_OLD_GAME:-$game}"
old_args="${TUMBAROO_OLD_ARGS---fps max}"
xmeasure="$build/bench/tumbaroo_xmeasure"
data="$build/data"
seconds="${TUMBAROO_BENCH_SECONDS:-10}"
move_hz="${TUMBAROO_BENCH_MOVE_HZ:-125}"

for tool in Xvfb xdotool "$xmeasure" "$game" "$old_game"; do
  if ! command -v "$tool" > /dev/null; then
    echo "side_by_side: $tool is missing (build the release and install xvfb, xdotool)"
    exit 1
  fi
done

work="$(mktemp -d /tmp/tumbaroo-side-XXXXXX)"
pids=()      # the games, ended first
displays=()  # the X servers, ended last (a game that loses its display may spin)
stop_pid() {
  kill "$1" 2> /dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$1" 2> /dev/null || break
    [ "$(awk '{ print $3 }' "/proc/$1/stat" 2> /dev/null)" = Z ] && break
    sleep 0.05
  done
  kill -9 "$1" 2> /dev/null || true
  wait "$1" 2> /dev/null || true
}
cleanup() {
  for pid in "${pids[@]}" "${displays[@]}"; do
    stop_pid "$pid"
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# A display of its own (Xvfb picks a free number); sets DISPLAY_<name> and XPID_<name>.
start_display() {
  local name="$1"
  local fifo="$work/display-$name"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$fifo" 2> /dev/null &
  local pid=$!
  displays+=("$pid")
  local number=""
  for _ in $(seq 100); do
    number="$(head -n1 "$fifo" 2> /dev/null || true)"
    [ -n "$number" ] && break
    sleep 0.05
  done
  [ -n "$number" ] || { echo "side_by_side: Xvfb did not start"; exit 1; }
  printf -v "DISPLAY_$name" ':%s' "$number"
  printf -v "XPID_$name" '%s' "$pid"
}

# A working directory with the data files, and user directories of its own
# (cache, settings, and a high-score table, so no first-run help box).
make_dir() {
  local dir="$work/$1"
  mkdir -p "$dir/cache" "$dir/config" "$dir/share/tumbaroo"
  for f in "$data"/*; do
    [ "$(basename "$f")" = hiscores.txt ] || ln -s "$f" "$dir/"
  done
  { echo "Version 6"; for _ in $(seq 11); do printf '\n0\n'; done; } \
    > "$dir/share/tumbaroo/hiscores.txt"
  echo "$dir"
}

# run_in NAME COMMAND...: COMMAND on NAME's display, in NAME's directory, with its cache.
run_in() {
  local name="$1"
  shift
  local display_var="DISPLAY_$name"
  (cd "$work/$name" && DISPLAY="${!display_var}" XDG_CACHE_HOME="$work/$name/cache" \
    XDG_CONFIG_HOME="$work/$name/config" XDG_DATA_HOME="$work/$name/share" \
    SDL_AUDIODRIVER=dummy "$@")
}

value() {  # value KEY TEXT
  awk -v k="$1" '$1 == k { print $2 }' <<< "$2"
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'
}

# Relative moves in steps of at most 3 pixels (below the pointer acceleration).
move_relative() {
  local name="$1" dx="$2" dy="$3" args=()
  while [ "$dx" -ne 0 ] || [ "$dy" -ne 0 ]; do
    local sx=$(( dx > 3 ? 3 : (dx < -3 ? -3 : dx) ))
    local sy=$(( dy > 3 ? 3 : (dy < -3 ? -3 : dy) ))
    args+=(mousemove_relative -- "$sx" "$sy" sleep 0.004)
    dx=$(( dx - sx ))
    dy=$(( dy - sy ))
  done
  run_in "$name" xdotool "${args[@]}"
}

new_game() {  # the hand to NEW GAME, then a click
  move_relative "$1" -700 700
  move_relative "$1" 325 -104
  run_in "$1" xdotool mousedown 1 sleep 0.08 mouseup 1
}

start_display new
start_display old
make_dir new > /dev/null
make_dir old > /dev/null

# Old pacing arguments as an array (empty when the old game is another build).
read -r -a old_argv <<< "$old_args"

echo "game: $game"
echo "compared with: $old_game ${old_args}"

# First drawn frame: a start with an empty cache, then two later starts.
declare -A first
for name in new old; do
  for run in cold warm warm2; do
    if [ "$name" = new ]; then
      out="$(run_in new "$xmeasure" firstframe "$game" || true)"
    else
      out="$(run_in old "$xmeasure" firstframe "$old_game" "${old_argv[@]}" || true)"
    fi
    first[$name-$run]="$(value first_frame_ms "$out")"
  done
done

# The games for the phases (the subshell becomes the game, so $! is its pid).
launch() {  # launch NAME COMMAND...
  local name="$1"
  shift
  local display_var="DISPLAY_$name"
  (cd "$work/$name" && DISPLAY="${!display_var}" XDG_CACHE_HOME="$work/$name/cache" \
    XDG_CONFIG_HOME="$work/$name/config" XDG_DATA_HOME="$work/$name/share" \
    SDL_AUDIODRIVER=dummy exec "$@") > "$work/$name.log" 2>&1 &
}
launch new "$game"
game_new=$!
pids+=("$game_new")
launch old "$old_game" "${old_argv[@]}"
game_old=$!
pids+=("$game_old")
run_in new "$xmeasure" window > /dev/null
run_in old "$xmeasure" window > /dev/null
sleep 4  # logo and splash, then the menu

phase() {  # phase NAME MOVEHZ CLICKEVERY
  run_in new "$xmeasure" cpu "$game_new" "$XPID_new" "$seconds" "$2" "$3" > "$work/$1-new" &
  local a=$!
  run_in old "$xmeasure" cpu "$game_old" "$XPID_old" "$seconds" "$2" "$3" > "$work/$1-old" &
  local b=$!
  wait "$a" "$b"
}

phase menu 0 0
new_game new &
a=$!
new_game old &
b=$!
wait "$a" "$b"
sleep 1
run_in new "$xmeasure" latency 200 > "$work/latency-new" &
a=$!
run_in old "$xmeasure" latency 200 > "$work/latency-old" &
b=$!
wait "$a" "$b"
run_in new xdotool mousedown 1 sleep 0.08 mouseup 1
run_in old xdotool mousedown 1 sleep 0.08 mouseup 1
sleep 0.5
phase play "$move_hz" 1
run_in new xdotool click 2
run_in old xdotool click 2
sleep 0.5
phase pause 0 0

row() {  # row LABEL KEY FILE-STEM
  local a b
  a="$(value "$2" "$(cat "$work/$3-new")")"
  b="$(value "$2" "$(cat "$work/$3-old")")"
  printf '%-44s %10s %10s %8s\n' "$1" "$a" "$b" "$(ratio "$a" "$b")"
}
sum_row() {  # sum_row LABEL STEM: game + X server
  local a b
  a="$(awk '$1 == "game_ms_per_s" || $1 == "x_ms_per_s" { s += $2 } END { printf "%.2f", s }' \
    "$work/$2-new")"
  b="$(awk '$1 == "game_ms_per_s" || $1 == "x_ms_per_s" { s += $2 } END { printf "%.2f", s }' \
    "$work/$2-old")"
  printf '%-44s %10s %10s %8s\n' "$1" "$a" "$b" "$(ratio "$a" "$b")"
}

echo
printf '%-44s %10s %10s %8s\n' "" "game" "old pacing" "ratio"
for p in menu play pause; do
  row "$p: game CPU ms/s" game_ms_per_s "$p"
  row "$p: X server CPU ms/s" x_ms_per_s "$p"
  sum_row "$p: game + X server ms/s" "$p"
  row "$p: frames shown per second" frames_per_s "$p"
done
row "play: mouse moves per second" moves_per_s play
row "input-to-screen latency, median ms" latency_median_ms latency
row "input-to-screen latency, p90 ms" latency_p90_ms latency
row "latency moves seen (of 200)" latency_moves latency
printf '%-44s %10s %10s %8s\n' "first drawn frame after exec, empty cache, ms" \
  "${first[new-cold]}" "${first[old-cold]}" "$(ratio "${first[new-cold]}" "${first[old-cold]}")"
printf '%-44s %10s %10s %8s\n' "first drawn frame after exec, later start, ms" \
  "${first[new-warm2]}" "${first[old-warm2]}" \
  "$(ratio "${first[new-warm2]}" "${first[old-warm2]}")"
