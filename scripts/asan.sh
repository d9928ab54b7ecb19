#!/usr/bin/env bash
# Builds the unit test programs (target unit_tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (the CMake preset "asan-ubsan")
# and runs the unit tests there (ctest's "asan-ubsan" test preset: no leak
# report, since OpenSceneGraph and Qt keep their globals to the end; the first
# undefined behaviour fails its test). Extra arguments go to ctest, e.g.
# -R LosTool.
#
# Environment: ASAN_BUILD_JOBS (compile jobs, default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan --target unit_tests -- -j"${ASAN_BUILD_JOBS:-$(nproc)}"
ctest --preset asan-ubsan -j"$(nproc)" "$@"
