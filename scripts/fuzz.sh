#!/usr/bin/env bash
# Builds the fuzz harnesses of tests/fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for the
# given number of seconds on a working corpus (the kept seeds, the generated
# ones and whatever earlier runs found, under build-fuzz/corpus/<target>/).
# Findings (crash-*, timeout-*, oom-* files) land in build-fuzz/findings/.
#
#   scripts/fuzz.sh [seconds per target] [target...]
#   scripts/fuzz.sh --build-only     (builds every target, runs none: CI)
#
# Environment: FUZZ_JOBS (targets run at once, default 4), FUZZ_BUILD_JOBS
# (compile jobs, default 6), FUZZ_BUILD_DIR (default build-fuzz),
# FUZZ_TIMEOUT (seconds one input may take before it counts as a finding,
# default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_ONLY=0
if [ "${1:-}" = "--build-only" ]; then
    BUILD_ONLY=1
    shift
fi
SECONDS_EACH=${1:-60}
shift || true
ALL_TARGETS=(map_document xml_config wkt css kml kmz mbtiles tms gdal plotting place_search
    mesh_model update_list svg ifc animation flight_log scenario flight_record flight_replay)
if [ "$#" -gt 0 ]; then
    TARGETS=("$@")
else
    TARGETS=("${ALL_TARGETS[@]}")
fi
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-4}
BUILD_JOBS=${FUZZ_BUILD_JOBS:-6}
TIMEOUT=${FUZZ_TIMEOUT:-20}

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2
    exit 1
fi

SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$SAN -fsanitize=fuzzer-no-link" \
        -DCMAKE_CXX_FLAGS="$SAN -fsanitize=fuzzer-no-link" \
        -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
        -DQUORVIA_FUZZ=ON >/dev/null
fi
programs=(fuzz_seeds)
for t in "${TARGETS[@]}"; do
    programs+=("fuzz_$t")
done
ninja -C "$BUILD_DIR" -j"$BUILD_JOBS" "${programs[@]}"
[ "$BUILD_ONLY" -eq 1 ] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

mkdir -p "$BUILD_DIR/findings" "$BUILD_DIR/logs"
"$BUILD_DIR/bin/fuzz_seeds" "$BUILD_DIR/corpus" "${TARGETS[@]}"

run_one() {
    local t=$1
    local corpus="$BUILD_DIR/corpus/$t"
    mkdir -p "$corpus"
    if [ -d "tests/fuzz/corpus/$t" ]; then
        cp -n tests/fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
    fi
    local rc=0
    "$BUILD_DIR/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout="$TIMEOUT" -rss_limit_mb=3072 \
        -print_final_stats=1 -artifact_prefix="$BUILD_DIR/findings/$t-" "$corpus" \
        >"$BUILD_DIR/logs/$t.log" 2>&1 || rc=$?
    local runs
    runs=$(grep -aEo 'stat::number_of_executed_units: *[0-9]+' "$BUILD_DIR/logs/$t.log" | grep -Eo '[0-9]+$' || echo "?")
    if [ "$rc" -eq 0 ]; then
        echo "$t: clean, $runs inputs in ${SECONDS_EACH}s"
    else
        echo "$t: FAILED (exit $rc) after $runs inputs, see $BUILD_DIR/logs/$t.log and $BUILD_DIR/findings/"
    fi
    return "$rc"
}

status=0
pids=()
names=()
for t in "${TARGETS[@]}"; do
    run_one "$t" &
    pids+=($!)
    names+=("$t")
    if [ "${#pids[@]}" -ge "$JOBS" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
done
for p in "${pids[@]}"; do
    wait "$p" || status=1
done
exit "$status"
