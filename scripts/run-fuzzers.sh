#!/bin/bash
# Builds the libFuzzer targets of tests/fuzz with clang (build/fuzz) and runs
# each for FUZZ_SECONDS (default 60) on FUZZ_JOBS workers, starting from its
# seeds (the generated data in build/data) and keeping what it finds in
# build/fuzz/corpus/<target>. A crash, leak, timeout or oversized allocation
# is written to build/fuzz/findings/<target>/ and makes the script fail.
# Usage: scripts/run-fuzzers.sh [target ...]
#   (picture wave hiscores font_widths settings recording)
set -u
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${FUZZ_JOBS:-1}
BUILD=build/fuzz
DATA=${TUMBAROO_DATA_DIR:-$PWD/build/data}
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(picture wave hiscores font_widths settings recording)

if [ ! -f "$DATA/MainMenu.tga" ]; then
    echo "run-fuzzers: no generated data in $DATA (make release makes it)" >&2
    exit 2
fi
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DTUMBAROO_SANITIZE=ON -DTUMBAROO_FUZZ=ON \
    -DTUMBAROO_TESTS=OFF -DTUMBAROO_BENCH=OFF -DTUMBAROO_DATA_DIR="$DATA" > "$BUILD.configure.log" 2>&1 ||
    { cat "$BUILD.configure.log"; exit 2; }
for t in "${TARGETS[@]}"; do
    cmake --build "$BUILD" -j"${JOBS_BUILD:-4}" --target "tumbaroo_fuzz_$t" || exit 2
done

seeds() {
    case $1 in
        picture) find "$DATA" -maxdepth 1 \( -name '*.tga' -o -name '*.bmp' -o -name '*.dds' \) ;;
        wave) find "$DATA" -maxdepth 1 -name '*.wav' -size -2M ;;
        hiscores) find tests/fuzz/seeds/hiscores -type f ;;
        font_widths) echo "$DATA/font_courier_new.dat" ;;
        settings | recording) find "tests/fuzz/seeds/$1" -type f ;;
    esac
}

status=0
for t in "${TARGETS[@]}"; do
    corpus=$BUILD/corpus/$t
    findings=$BUILD/findings/$t
    mkdir -p "$corpus" "$findings"
    seeds "$t" | while read -r f; do cp -n "$f" "$corpus/"; done
    echo "== $t: ${SECONDS_EACH}s"
    # An allocation above 64 MB is a finding: no data file of the game needs one.
    (cd "$findings" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        "$OLDPWD/$BUILD/tests/fuzz/tumbaroo_fuzz_$t" "$OLDPWD/$corpus" \
        -max_total_time="$SECONDS_EACH" -jobs="$JOBS" -workers="$JOBS" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=64 -max_len=1300000 -print_final_stats=1 \
        > "$OLDPWD/$BUILD/$t.log" 2>&1)
    code=$?
    grep -hE '^stat::number_of_executed_units|^#[0-9]+.*DONE|SUMMARY' "$BUILD/$t.log" "$findings"/fuzz-*.log 2>/dev/null | tail -3
    if [ $code -ne 0 ] || ls "$findings" | grep -qE '^(crash|leak|timeout|oom|slow-unit)-'; then
        echo "   findings in $findings (log: $BUILD/$t.log)"
        status=1
    fi
done
exit $status
