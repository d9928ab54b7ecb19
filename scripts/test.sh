#!/usr/bin/env bash
# Sets up, builds and runs every test: "unit" tests headless, "gl" tests under
# a virtual X server with Mesa's software OpenGL.
# Under CI (CI=true) warnings in the project's own code are errors, the fuzz
# harnesses are built too (not run: test_fuzz runs their corpora once) and the
# unit tests run a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/asan.sh in the fuzz harnesses' tree).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
python3 scripts/check-includes.py
if [ "${CI:-}" = "true" ]; then
    export QUORVIA_WERROR=${QUORVIA_WERROR:-ON}
fi
bash scripts/build.sh
BUILD_DIR=${QUORVIA_BUILD_DIR:-build}
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
(
    cd "$BUILD_DIR"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$(nproc)" "$@"
)
if [ "${CI:-}" = "true" ]; then
    FUZZ_BUILD_JOBS=$(nproc) bash scripts/fuzz.sh --build-only
    # The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
    # in the fuzz harnesses' tree, whose libraries are built with both.
    ASAN_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz} bash scripts/asan.sh
fi
