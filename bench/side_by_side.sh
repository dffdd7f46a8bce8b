#!/usr/bin/env bash
# The real game under Xvfb, measured from the outside, beside the same game
# with the old pacing (--fps max) and, when one is given, a baseline build,
# each on a display of its own, all in the same run.
#
#   bench/side_by_side.sh [BUILD_DIR [BASELINE_BUILD_DIR]]
#       BUILD_DIR: the release build to measure (default: build)
#       BASELINE_BUILD_DIR: an older release build to compare with (optional)
#
# Printed for each game, every figure the performance targets name:
#   menu   the main menu, mouse still: CPU of the game and of its X server per
#          second, frames that reached the window per second
#   play   a clown in flight (a click every second sends the next one), the
#          mouse moving back and forth $TUMBAROO_BENCH_MOVE_HZ times a second
#   still  the same with the mouse still
#   pause  the paused game
#   the input-to-screen latency (single 3-pixel mouse moves in a new game
#   before its first clown, the seesaw's strip read until it changes)
#   the time from exec to the first drawn frame: a first start (empty cache)
#   and the median of later starts
#   with the baseline: the offscreen frame through our layer and the game-path
#   frame with drawing (bench_gfx_frame, bench_frame_step) of both builds, the
#   lower of two runs each
# Each figure also comes as a ratio to the --fps max game (and the baseline),
# beside its target.
#
# Started by the superuser, the games run as an ordinary user (nobody), as a
# player runs them: Xlib, for one, keeps no compose cache for the superuser.
# The later starts are then also timed as the superuser, for comparison.
#
# Environment: TUMBAROO_BENCH_SECONDS (each phase, default 5),
# TUMBAROO_BENCH_MOVES (latency moves, default 200), TUMBAROO_BENCH_STARTS
# (later starts, default 5), TUMBAROO_BENCH_MOVE_HZ (default 125),
# TUMBAROO_BENCH_USER (the games' user when started as the superuser, default
# nobody; "root" keeps the superuser), TUMBAROO_BENCH_OFFSCREEN=0 skips the
# offscreen benchmarks. TUMBAROO_OLD_GAME (an executable) is an older way to
# name the baseline.
set -euo pipefail

build="$(realpath "${1:-build}")"
baseline="${2:-}"
if [ -z "$baseline" ] && [ -n "${TUMBAROO_OLD_GAME:-}" ]; then
  baseline="$(dirname "$(realpath "$TUMBAROO_OLD_GAME")")"
fi
[ -n "$baseline" ] && baseline="$(realpath "$baseline")"
xmeasure="$build/bench/tumbaroo_xmeasure"
seconds="${TUMBAROO_BENCH_SECONDS:-5}"
moves="${TUMBAROO_BENCH_MOVES:-200}"
starts="${TUMBAROO_BENCH_STARTS:-5}"
move_hz="${TUMBAROO_BENCH_MOVE_HZ:-125}"

fail() {
  echo "side_by_side: $*" >&2
  exit 1
}
for tool in Xvfb xdotool "$xmeasure" "$build/tumbaroo"; do
  command -v "$tool" > /dev/null || fail "$tool is missing (build the release with benchmarks: make bench; install xvfb, xdotool)"
done
[ -z "$baseline" ] || [ -x "$baseline/tumbaroo" ] || fail "no game in $baseline"

# The games: new (this build), max (this build, --fps max), base (the baseline).
names=(new max)
[ -n "$baseline" ] && names+=(base)
declare -A exe args data
exe[new]="$build/tumbaroo"
args[new]=""
data[new]="$build/data"
exe[max]="$build/tumbaroo"
args[max]="--fps max"
data[max]="$build/data"
if [ -n "$baseline" ]; then
  exe[base]="$baseline/tumbaroo"
  args[base]=""
  data[base]="$baseline/data"
fi

# The games' user: a player, not the superuser.
as_user=()
user_name="$(id -un)"
if [ "$(id -u)" = 0 ] && [ "${TUMBAROO_BENCH_USER:-nobody}" != root ]; then
  user_name="${TUMBAROO_BENCH_USER:-nobody}"
  uid="$(id -u "$user_name")" || fail "no user $user_name"
  gid="$(id -g "$user_name")"
  command -v setpriv > /dev/null || fail "setpriv is missing (util-linux)"
  as_user=(setpriv "--reuid=$uid" "--regid=$gid" --clear-groups)
fi

work="$(mktemp -d /tmp/tumbaroo-side-XXXXXX)"
chmod 755 "$work"
pids=()      # the games, ended first
displays=()  # the X servers, ended last (a game that loses its display may spin)
stop_pid() {
  kill "$1" 2> /dev/null || return 0
  for _ in $(seq 40); do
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
  for _ in $(seq 200); do
    number="$(head -n1 "$fifo" 2> /dev/null || true)"
    [ -n "$number" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  [ -n "$number" ] || fail "Xvfb did not start"
  printf -v "DISPLAY_$name" ':%s' "$number"
  printf -v "XPID_$name" '%s' "$pid"
}

# A working directory with the data files, and user directories of its own
# (cache, settings, and a high-score table, so no first-run help box).
make_dir() {
  local name="$1" dir="$work/$1"
  mkdir -p "$dir/cache" "$dir/config" "$dir/share/tumbaroo"
  for f in "${data[$name]}"/*; do
    [ "$(basename "$f")" = hiscores.txt ] || ln -s "$f" "$dir/"
  done
  { echo "Version 6"; for _ in $(seq 11); do printf '\n0\n'; done; } \
    > "$dir/share/tumbaroo/hiscores.txt"
  [ "${#as_user[@]}" = 0 ] || chown -R "$uid:$gid" "$dir"
}
empty_cache() {
  rm -rf "$work/$1/cache"
  mkdir -p "$work/$1/cache"
  [ "${#as_user[@]}" = 0 ] || chown "$uid:$gid" "$work/$1/cache"
}

# env_for NAME: the environment of NAME's game and tools.
env_for() {
  local display_var="DISPLAY_$1"
  echo "DISPLAY=${!display_var} HOME=$work/$1 XDG_CACHE_HOME=$work/$1/cache" \
    "XDG_CONFIG_HOME=$work/$1/config XDG_DATA_HOME=$work/$1/share SDL_AUDIODRIVER=dummy"
}
# run_in NAME COMMAND...: a tool (root is fine) on NAME's display, in its directory.
run_in() {
  local name="$1"
  shift
  # shellcheck disable=SC2046
  (cd "$work/$name" && env $(env_for "$name") "$@")
}

value() {  # value KEY FILE
  awk -v k="$1" '$1 == k { print $2 }' "$2" 2> /dev/null
}
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.3f", a / b; else print "-" }'
}
median() {
  tr ' ' '\n' | awk 'NF && $1 >= 0' | sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m }'
}
load() {
  awk '{ print $1 " " $2 " " $3 }' /proc/loadavg
}

# Relative moves in steps of at most 3 pixels (below the pointer acceleration).
move_relative() {
  local name="$1" dx="$2" dy="$3" steps=()
  while [ "$dx" -ne 0 ] || [ "$dy" -ne 0 ]; do
    local sx=$((dx > 3 ? 3 : (dx < -3 ? -3 : dx)))
    local sy=$((dy > 3 ? 3 : (dy < -3 ? -3 : dy)))
    steps+=(mousemove_relative -- "$sx" "$sy" sleep 0.004)
    dx=$((dx - sx))
    dy=$((dy - sy))
  done
  run_in "$name" xdotool "${steps[@]}"
}
new_game() {  # the hand to NEW GAME, then a click
  move_relative "$1" -700 700
  move_relative "$1" 325 -104
  run_in "$1" xdotool mousedown 1 sleep 0.08 mouseup 1
}
# on_all COMMAND NAME-ARGS...: COMMAND NAME for every game at once; fails if one fails.
on_all() {
  local cmd="$1" list=() status=0
  for name in "${names[@]}"; do
    "$cmd" "$name" &
    list+=($!)
  done
  for pid in "${list[@]}"; do
    wait "$pid" || status=1
  done
  return $status
}

for name in "${names[@]}"; do
  start_display "$name"
  make_dir "$name"
done

echo "game:          ${exe[new]}"
echo "old pacing:    ${exe[max]} ${args[max]}"
[ -n "$baseline" ] && echo "baseline:      ${exe[base]}"
echo "games run as:  $user_name; phases of ${seconds} s, $moves latency moves, $starts later starts"
echo "machine load at the start (1, 5, 15 min): $(load) on $(nproc) cores"

# First drawn frame: a start with an empty cache, then later starts, the
# games taken in turn so that a change of the machine's load touches all.
declare -A first
# xmeasure starts the game by its path: the user change goes in front of it.
firstframe_as() {
  local name="$1" mode="${2:-}"
  if [ "${#as_user[@]}" != 0 ] && [ "$mode" != root ]; then
    # shellcheck disable=SC2086
    run_in "$name" "${as_user[@]}" "$xmeasure" firstframe "${exe[$name]}" ${args[$name]} \
      2> /dev/null | awk '$1 == "first_frame_ms" { print $2 }' || true
  else
    # shellcheck disable=SC2086
    run_in "$name" "$xmeasure" firstframe "${exe[$name]}" ${args[$name]} \
      2> /dev/null | awk '$1 == "first_frame_ms" { print $2 }' || true
  fi
}
for name in "${names[@]}"; do
  empty_cache "$name"
  first[$name-cold]="$(firstframe_as "$name")"
  sleep 0.5 # a probe that a first start ran beside its logo has answered
done
for _ in $(seq "$starts"); do
  for name in "${names[@]}"; do
    first[$name-warm]="${first[$name-warm]:-} $(firstframe_as "$name")"
    if [ "${#as_user[@]}" != 0 ]; then
      first[$name-root]="${first[$name-root]:-} $(firstframe_as "$name" root)"
    fi
  done
done

# The games for the phases (the subshell becomes the game, so $! is its pid).
declare -A game_pid
for name in "${names[@]}"; do
  # shellcheck disable=SC2046,SC2086
  (cd "$work/$name" && exec env $(env_for "$name") "${as_user[@]}" "${exe[$name]}" ${args[$name]}) \
    > "$work/$name.log" 2>&1 &
  game_pid[$name]=$!
  pids+=($!)
done
for name in "${names[@]}"; do
  run_in "$name" "$xmeasure" window > /dev/null || fail "the $name game opened no window"
done
sleep 4 # logo and splash, then the menu

alive() {
  for name in "${names[@]}"; do
    kill -0 "${game_pid[$name]}" 2> /dev/null ||
      fail "the $name game ended early (its output: $(tail -n 3 "$work/$name.log" | tr '\n' ' '))"
  done
}
phase_of() {  # phase_of NAME (PHASE MOVEHZ CLICKEVERY in the environment)
  local xpid_var="XPID_$1"
  run_in "$1" "$xmeasure" cpu "${game_pid[$1]}" "${!xpid_var}" "$seconds" "$MOVEHZ" "$CLICKS" \
    > "$work/$PHASE-$1"
}
phase() {  # phase NAME MOVEHZ CLICKEVERY
  alive
  PHASE="$1" MOVEHZ="$2" CLICKS="$3" on_all phase_of || fail "the $1 phase could not be measured"
}
latency_of() { run_in "$1" "$xmeasure" latency "$moves" > "$work/latency-$1"; }
click_of() { run_in "$1" xdotool mousedown 1 sleep 0.08 mouseup 1; }
pause_of() { run_in "$1" xdotool click 2; }

phase menu 0 0
on_all new_game
sleep 1
alive
on_all latency_of || fail "the latency could not be measured"
on_all click_of
sleep 0.5
phase play "$move_hz" 1
phase still 0 1
on_all pause_of
sleep 0.5
phase pause 0 0
alive

# The offscreen benchmarks of both builds, taken in turn twice; the lower of
# each build's two figures (another process's burst only ever adds).
declare -A offscreen frame_step
lower() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "") print b; else if (b == "" || a + 0 <= b + 0) print a; else print b }'
}
if [ -n "$baseline" ] && [ "${TUMBAROO_BENCH_OFFSCREEN:-1}" != 0 ]; then
  for _ in 1 2; do
    for b in new base; do
      dir="$build"
      [ $b = base ] && dir="$baseline"
      if [ -x "$dir/bench/bench_gfx_frame" ]; then
        v="$(cd "$dir/data" && SDL_AUDIODRIVER=dummy "$dir/bench/bench_gfx_frame" 2000 2>&1 |
          sed -n 's/.*median of [0-9]* frames: ours \([0-9.]*\) ms.*/\1/p')"
        offscreen[$b]="$(lower "${offscreen[$b]:-}" "$v")"
      fi
      if [ -x "$dir/bench/bench_frame_step" ]; then
        v="$(cd "$dir/data" && SDL_AUDIODRIVER=dummy "$dir/bench/bench_frame_step" . 2000 2>&1 |
          sed -n 's/.*StepFrame with drawing: median \([0-9.]*\) us.*/\1/p')"
        frame_step[$b]="$(lower "${frame_step[$b]:-}" "$v")"
      fi
    done
  done
fi

# The table: this game, the old pacing, its ratio, then the baseline and its ratio.
header() {
  printf '%-46s %9s %9s %7s' "" "game" "fps max" "ratio"
  [ -n "$baseline" ] && printf ' %9s %7s' "baseline" "ratio"
  printf '  %s\n' "target"
}
line() {  # line LABEL NEW MAX BASE TARGET
  printf '%-46s %9s %9s %7s' "$1" "${2:--}" "${3:--}" "$(ratio "$2" "$3")"
  [ -n "$baseline" ] && printf ' %9s %7s' "${4:--}" "$(ratio "$2" "$4")"
  printf '  %s\n' "$5"
}
row() {  # row LABEL KEY STEM TARGET
  line "$1" "$(value "$2" "$work/$3-new")" "$(value "$2" "$work/$3-max")" \
    "$(value "$2" "$work/$3-base")" "$4"
}
sum_of() {  # game + X server of STEM-NAME
  [ -f "$work/$1-$2" ] || return 0
  awk '$1 == "game_ms_per_s" || $1 == "x_ms_per_s" { s += $2 } END { printf "%.2f", s }' \
    "$work/$1-$2"
}
sum_row() {  # sum_row LABEL STEM TARGET
  line "$1" "$(sum_of "$2" new)" "$(sum_of "$2" max)" "$(sum_of "$2" base)" "$3"
}

echo
header
for p in menu play still pause; do
  row "$p: game CPU ms/s" game_ms_per_s "$p" ""
  row "$p: X server CPU ms/s" x_ms_per_s "$p" ""
  case $p in
    play) sum_row "$p: game + X server ms/s" "$p" "<= 0.45 x baseline (peer 14 + 13)" ;;
    still) sum_row "$p: game + X server ms/s" "$p" "<= 0.85 x baseline" ;;
    *) sum_row "$p: game + X server ms/s" "$p" "<= 7, no worse than the baseline" ;;
  esac
  case $p in
    play | still) row "$p: frames shown per second" frames_per_s "$p" "<= the refresh rate (60; peer 32)" ;;
    *) row "$p: frames shown per second" frames_per_s "$p" "" ;;
  esac
done
row "play: mouse moves per second" moves_per_s play ""
row "input-to-screen latency, median ms" latency_median_ms latency "<= 11 at 60 Hz (peer 14.6)"
row "input-to-screen latency, p90 ms" latency_p90_ms latency "<= 18 at 60 Hz (peer 26.7)"
row "input-to-screen latency, p10 ms" latency_p10_ms latency ""
row "input-to-screen latency, p99 ms" latency_p99_ms latency ""
row "latency moves seen (of $moves)" latency_moves latency ""
line "first drawn frame after exec, first start, ms" "${first[new-cold]}" "${first[max-cold]}" \
  "${first[base-cold]:-}" "<= 60"
line "first drawn frame, later start (median), ms" "$(median <<< "${first[new-warm]}")" \
  "$(median <<< "${first[max-warm]}")" "$(median <<< "${first[base-warm]:-}")" "<= 60"
if [ "${#as_user[@]}" != 0 ]; then
  line "  the same started as the superuser, ms" "$(median <<< "${first[new-root]}")" \
    "$(median <<< "${first[max-root]}")" "$(median <<< "${first[base-root]:-}")" ""
fi
if [ -n "$baseline" ] && [ "${TUMBAROO_BENCH_OFFSCREEN:-1}" != 0 ]; then
  line "offscreen frame through our layer, ms" "${offscreen[new]:-}" "" "${offscreen[base]:-}" \
    "<= 0.6"
  line "game-path StepFrame with drawing, median us" "${frame_step[new]:-}" "" \
    "${frame_step[base]:-}" "no slower than the baseline"
fi
echo
echo "machine load at the end (1, 5, 15 min): $(load)"
