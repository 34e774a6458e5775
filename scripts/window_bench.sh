#!/usr/bin/env bash
# Builds, then runs the window's benches that need a real X server, each under an Xvfb of its
# own: input latency while polling against the stopped window (input_latency_bench) and the
# trend window's effect on the tick period (trend_period_bench). Arguments: samples of each
# input (100) and minutes of each trend run (2). Exits non-zero when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
samples=${1:-100}
minutes=${2:-2}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
status=0
"${xvfb[@]}" "$build_dir/bench/input_latency_bench" "$samples" || status=1
"${xvfb[@]}" "$build_dir/bench/trend_period_bench" --minutes "$minutes" || status=1
exit $status
