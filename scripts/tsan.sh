#!/usr/bin/env bash
# Builds the test programs whose tests drive work on threads beside the GUI
# thread (documents read on a worker, the annotation tree filled in slices,
# KML imports, composed terrain layers, the tile packager, the updater's and
# the program's downloads) with clang and ThreadSanitizer in build-tsan/, then
# runs those tests. A report names the two accesses that raced; races inside
# Qt, OpenSceneGraph, Mesa or GDAL themselves are muted by
# scripts/tsan.supp, races in our code are not.
#
#   scripts/tsan.sh               (builds, then runs the threaded tests)
#   scripts/tsan.sh --build-only  (builds the test programs, runs nothing)
#   scripts/tsan.sh PROGRAM FILTER  (runs one program with a gtest filter)
#
# Logs land in build-tsan/logs/<program>.log; the script fails when a test
# failed or any report was written. Environment: TSAN_BUILD_DIR (default
# build-tsan), TSAN_BUILD_JOBS (compile jobs, default 6), TSAN_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_ONLY=0
if [ "${1:-}" = "--build-only" ]; then
    BUILD_ONLY=1
    shift
fi
BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
BUILD_JOBS=${TSAN_BUILD_JOBS:-6}

if ! command -v clang++ >/dev/null; then
    echo "tsan.sh: clang++ is needed (apt-get install clang)" >&2
    exit 1
fi

# Each program with the tests of it that run work on other threads.
declare -A FILTERS=(
    [test_apps]="MainWindowOpening.*:MainWindowAnnotations.*:MainWindowPackager.*:UpdateFlowTest.*:MainWindowTiles.*:FlyClientTest.*:PosecasterWindow*"
    [test_edit]="SceneImport.*:AnnotationTree*:AnimationThread.*:AnimationDialog*"
    [test_earth]="TileModelFactory.*:TMSPackagerTest.*:HeightTileStoresTest.*"
    [test_ui]="MapTilerTest.*:OsgConvDlgTest.*:TileStoreConvTest.*:TFSPackagerDlgTest.*:VectorCutting*:SignedInstaller.*"
    [test_util]="RunFixture.*:BackgroundTask.*:ThreadHandOff.*:FlightMonitor*:ModelFlattenTool.*"
)
PROGRAMS=(test_apps test_edit test_earth test_ui test_util)
if [ "$#" -ge 1 ]; then
    PROGRAMS=("$1")
    if [ "$#" -ge 2 ]; then
        FILTERS[$1]=$2
    fi
fi

SAN="-fsanitize=thread -fno-omit-frame-pointer -g"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
        -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
fi
ninja -C "$BUILD_DIR" -j"$BUILD_JOBS" "${PROGRAMS[@]}"
[ "$BUILD_ONLY" -eq 1 ] && exit 0

# Reports are counted in the logs: a program that wrote one still exits as
# its tests say (the updater tests check the exit codes of the programs they
# start, which run under ThreadSanitizer too).
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1 history_size=4 report_signal_unsafe=0} exitcode=0 suppressions=$PWD/scripts/tsan.supp"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$BUILD_DIR/logs"

status=0
for p in "${PROGRAMS[@]}"; do
    log="$BUILD_DIR/logs/$p.log"
    [ -n "${FILTERS[$p]:-}" ] || { echo "tsan.sh: no tests chosen for $p" >&2; exit 1; }
    rc=0
    (cd "$BUILD_DIR/tests" && "./$p" --gtest_filter="${FILTERS[$p]}") >"$log" 2>&1 || rc=$?
    reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
    tests=$(grep -Eo '^\[  PASSED  \] [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
    if [ "$rc" -eq 0 ] && [ "$reports" -eq 0 ]; then
        echo "$p: clean, $tests tests passed"
    else
        echo "$p: $reports reports, exit $rc, see $log"
        status=1
    fi
done
exit "$status"
