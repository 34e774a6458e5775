#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer (leak checking on) and
# UndefinedBehaviorSanitizer into build-asan/ (BUILD_DIR overrides) and runs every test there
# under Xvfb. Any finding ends the process that meets it, so its test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build-asan}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMETERMONITOR_WERROR=ON -DMETERMONITOR_SANITIZE=ON -DMETERMONITOR_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure -j"${JOBS:-$(nproc)}"
