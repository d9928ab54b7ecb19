#!/usr/bin/env bash
# Configures (once) and builds every target into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QUORVIA_BUILD_DIR:-build}
# QUORVIA_WERROR=ON (as CI sets it) makes warnings in the project's own code errors.
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ -n "${QUORVIA_WERROR:-}" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVIA_WERROR="${QUORVIA_WERROR:-OFF}" >/dev/null
fi
cmake --build "$BUILD_DIR" -- -j"$(nproc)" "$@"
