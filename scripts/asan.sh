#!/usr/bin/env bash
# Builds the unit test programs (target unit_tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the unit tests under both (no leak
# report, since OpenSceneGraph and Qt keep their globals to the end; the first
# undefined behaviour fails its test). Extra arguments go to ctest, e.g.
# -R LosTool.
#
# By default the tree is build-asan/ (the CMake preset "asan-ubsan", gcc).
# With ASAN_BUILD_DIR set, an already configured sanitizer tree is used
# instead: CI gives it the fuzz harnesses' tree (build-fuzz/, clang, both
# sanitizers), whose libraries scripts/fuzz.sh has already built, so only the
# test programs are added.
#
# Environment: ASAN_BUILD_DIR, ASAN_BUILD_JOBS (compile jobs, default: all
# cores).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${ASAN_BUILD_JOBS:-$(nproc)}
if [ -n "${ASAN_BUILD_DIR:-}" ]; then
    ninja -C "$ASAN_BUILD_DIR" -j"$JOBS" unit_tests
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    cd "$ASAN_BUILD_DIR"
    ctest -L unit --output-on-failure -j"$(nproc)" "$@"
    exit
fi
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan --target unit_tests -- -j"$JOBS"
ctest --preset asan-ubsan -j"$(nproc)" "$@"
