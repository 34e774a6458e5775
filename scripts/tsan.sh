#!/usr/bin/env bash
# Builds everything with clang under ThreadSanitizer into build-tsan/ (BUILD_DIR overrides) and
# runs the window tests there under Xvfb: the threaded line tests and every other GUI test
# (pass other ctest arguments to choose, e.g. `bash scripts/tsan.sh -R line_thread`). A report
# fails the test that meets it. Debian's Qt is not built for ThreadSanitizer:
# scripts/sanitizer/tsan.supp silences what that hides, each entry with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build-tsan}
flags="-fsanitize=thread -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMETERMONITOR_WERROR=ON -DMETERMONITOR_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
    >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
export TSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=4"
if [ $# -eq 0 ]; then
    set -- -L gui
fi
# The runtime maps its shadow memory at fixed places; a wider address randomisation than it
# was built for makes it stop at start-up, so the tests run without it where that is allowed.
run=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
