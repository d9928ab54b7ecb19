#!/usr/bin/env bash
# Installs every Debian package Quorvia needs to build, run and test.
# Idempotent: prints nothing and touches nothing when all are present.
set -euo pipefail

# iso-codes and python3: scripts/make-global-area-db.py builds data/system/global_area.db.
# clang: scripts/fuzz.sh builds the fuzz harnesses with it (CI builds them too).
# fonts-wqy-microhei: the program's own Chinese texts (the billboard's default
# content, the scenario and view point dialogs, the pose sender) need a font
# with their glyphs; without one they show as boxes.
PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git clang-format
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5svg5-dev libqt5opengl5-dev
    libqt5sql5-sqlite libqt5network5 libqt5xml5
    libopenscenegraph-dev openscenegraph
    libgdal-dev gdal-bin proj-bin
    libcurl4-openssl-dev libssl-dev libzip-dev libsqlite3-dev sqlite3 zlib1g-dev libpng-dev libxcb1-dev openssl
    libvlc-dev libifcplusplus-dev
    libgtest-dev libgmock-dev googletest
    xvfb xauth libgl1-mesa-dri libglu1-mesa-dev mesa-utils
    marble-qt-data
    iso-codes python3
    clang
    fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
