#!/usr/bin/env bash
# Sets up, builds and starts the editor on the bundled default map. Without a
# display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${QUORVIA_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/bin/quorvia" "$@"
fi
exec "$BUILD_DIR/bin/quorvia" "$@"
