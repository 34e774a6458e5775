#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (BUILD_DIR overrides) and runs each for
# the given number of seconds (default 60), starting from its seed inputs and the corpus of
# earlier runs. Prints the executions per target; a crash or a broken property fails the run
# and leaves the input that did it in build-fuzz/fuzz-artifacts/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-60}
shift || true
build_dir=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMETERMONITOR_WERROR=ON -DMETERMONITOR_FUZZ=ON -DMETERMONITOR_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" --target fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for bin in "$build_dir"/fuzz/fuzz_*; do
        [ -x "$bin" ] && targets+=("$(basename "$bin")")
    done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0}
artifacts="$build_dir/fuzz-artifacts"
# The window target keeps one window and Qt's caches from input to input, so libFuzzer's
# leak check would scan the whole heap after nearly every input; leaks of the window are
# left to the sanitizer suite (at exit) and the soak benchmark (growth over 100 000 ticks).
declare -A extra=([fuzz_window_poll]="-detect_leaks=0")
mkdir -p "$artifacts"
failed=()
printf '%-28s %12s %10s\n' target executions "per second"
for name in "${targets[@]}"; do
    bin="$build_dir/fuzz/$name"
    seeds="$build_dir/fuzz-seeds/$name"
    corpus="$build_dir/fuzz-corpus/$name"
    log="$build_dir/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$(dirname "$log")"
    rm -rf "$seeds"
    "$bin" -write_seeds="$seeds"
    status=0
    # shellcheck disable=SC2086
    "$bin" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 ${extra[$name]:-} \
        -artifact_prefix="$artifacts/$name-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=${runs:-0}
    printf '%-28s %12s %10s\n' "$name" "$runs" "$((runs / (seconds > 0 ? seconds : 1)))"
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        tail -n 40 "$log" >&2
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi
