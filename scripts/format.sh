#!/usr/bin/env bash
# Rewrites every tracked C++ source in place to follow the project's
# .clang-format (Debian's clang-format); scripts/check-format.sh is the check
# that CI runs. Outside a git checkout there is nothing to list.
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 0
git ls-files -z '*.cpp' '*.h' | xargs -0 -n 40 -P "$(nproc)" clang-format -i
