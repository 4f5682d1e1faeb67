#!/usr/bin/env bash
# Builds the games and starts ruvo: bash play.sh   (bash play.sh lander starts the other game)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ruvo_install_deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
exec "build/bin/${1:-ruvo}"
