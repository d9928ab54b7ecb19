#!/usr/bin/env bash
# Checks that every tracked C++ source follows the project's .clang-format
# (Debian's clang-format). Prints the files that differ and fails if any do.
# Outside a git checkout there is nothing to list, and it passes.
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 0
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 || true)
bad=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "These files do not follow .clang-format (run clang-format -i on them):"
    echo "$bad"
    exit 1
fi
