#!/usr/bin/env bash
# Builds everything and runs every test, unit and end-to-end: bash check.sh
# A second build with AddressSanitizer and UndefinedBehaviorSanitizer runs the
# unit tests again, and the damaged-input matrix on its programs, and fails on
# any report. A third (clang, libFuzzer) fuzzes every reader of outside bytes
# for a bounded time (tests/fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ruvo_install_deps check
jobs=$(nproc)

# RUVO_TESTS on: a build tree that play.sh made has them off.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_WERROR=ON -DRUVO_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600 -LE e2e
# Each end-to-end test drives a real X server and program in real time: a few at
# a time keep them well inside the limits of their waits on a busy machine.
ctest --test-dir build --output-on-failure -j4 --timeout 600 -L e2e

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRUVO_WERROR=ON -DRUVO_SANITIZE=ON -DRUVO_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/support/lsan.supp" \
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -L unit
# The damaged-input matrix again on the sanitizer build's programs: no cell may
# print a report (leaks are left to valgrind: the X libraries keep their own).
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
RUVO_BIN_DIR="$PWD/build-asan/bin" RUVO_E2E_ARTIFACTS="$PWD/build-asan/e2e-artifacts" \
python3 tests/e2e/test_damaged_files.py

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_WERROR=ON -DRUVO_FUZZ=ON -DRUVO_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz -j"$jobs" --target fuzz_all
bash tests/fuzz/run.sh build-fuzz "${RUVO_FUZZ_SECONDS:-30}"
