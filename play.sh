#!/usr/bin/env bash
# Builds the games and starts ruvo: bash play.sh   (bash play.sh lander starts the other game)
# Installs only what building and playing need; check.sh installs the test tools.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ruvo_install_deps play
# A fresh build tree leaves the tests and benchmarks out (their libraries come
# with check.sh); one that exists keeps the settings it was made with.
opts=()
[ -f build/CMakeCache.txt ] || opts=(-DRUVO_TESTS=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${opts[@]}" >/dev/null
# The programs and their data only: the contact sheet of the art needs ImageMagick.
cmake --build build -j"$(nproc)" --target ruvo lander game_data
exec "build/bin/${1:-ruvo}"
